#!/usr/bin/env python3
"""Writes the help book, "GlimWaver Help", from the user guide.

The guide (docs/user-guide.md) is the one text of both: it reads as it is on
a repository's page, and this script cuts it into the book's pages with
Python-Markdown. Its marks are HTML comments, which the guide's readers never
see:

    <!-- help page: NAME -->    what follows goes into the page NAME.html
                                (the first one, "index", is the book's
                                start page, which also lists every page)
    <!-- help id: ID -->        the next heading's element id is ID, the
                                anchor the program's Help commands open
    <!-- guide only -->         lines up to <!-- end guide only --> stay out
                                of the book (how the guide itself was made)

Links between the guide's sections become links between the pages; the
pictures the pages show are copied beside them. Every page is complete in
itself (its style inside it), so it reads in a browser with no network.

Usage: make_help_pages.py GUIDE IMAGES_FOLDER BOOK_FOLDER
"""

import html
import os
import re
import shutil
import sys
import urllib.parse

import markdown

BOOK_TITLE = "GlimWaver Help"

STYLE = """
body { font-family: sans-serif; line-height: 1.45; margin: 0; color: #1b1b1b; background: #fdfdfb; }
nav { background: #2d4a5a; padding: 0.5em 1em; font-size: 0.9em; }
nav a, nav strong { color: #fff; margin-right: 0.9em; white-space: nowrap; }
nav strong { text-decoration: underline; }
main { max-width: 48em; padding: 0.5em 1.5em 2em; }
h1 { color: #2d4a5a; }
h2, h3, h4 { color: #2d4a5a; margin-top: 1.4em; }
img { max-width: 100%; height: auto; border: 1px solid #ccc; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; }
code, pre { background: #eef1f2; }
pre { padding: 0.5em; overflow-x: auto; }
:target { background: #fff3c4; }
"""

PAGE_MARK = re.compile(r"^<!--\s*help page:\s*(.+?)\s*-->\s*$")
ID_MARK = re.compile(r"^<!--\s*help id:\s*([A-Za-z][\w-]*)\s*-->\s*$")
GUIDE_ONLY = re.compile(r"^<!--\s*guide only\s*-->\s*$")
END_GUIDE_ONLY = re.compile(r"^<!--\s*end guide only\s*-->\s*$")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+\.)\s")


class GuideError(Exception):
    pass


def github_slug(text, separator="-"):
    """The id a repository's page gives a heading, so the guide's own links
    (#the-mood-editor) lead to the same place in the book."""
    text = html.unescape(re.sub(r"<[^>]+>", "", text)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", separator)


def split_pages(lines):
    """The guide's lines by page, in the order the pages first appear, and
    the ids asked for, each put on its heading."""
    pages = {}
    order = []
    current = None
    wanted_id = None
    skipping = False
    for number, line in enumerate(lines, 1):
        line = line.rstrip("\n")
        if skipping:
            skipping = not END_GUIDE_ONLY.match(line)
            continue
        if GUIDE_ONLY.match(line):
            skipping = True
            continue
        page = PAGE_MARK.match(line)
        if page:
            current = page.group(1)
            if current not in pages:
                pages[current] = []
                order.append(current)
            continue
        mark = ID_MARK.match(line)
        if mark:
            if wanted_id:
                raise GuideError(f"line {number}: id {mark.group(1)} follows {wanted_id}, which has no heading")
            wanted_id = mark.group(1)
            continue
        if current is None:
            if line.strip():
                raise GuideError(f"line {number}: text before the first help page mark")
            continue
        if wanted_id and line.strip():
            heading = HEADING.match(line)
            if not heading:
                raise GuideError(f"line {number}: the id {wanted_id} is not followed by a heading")
            line = f"{heading.group(1)} {heading.group(2)} {{#{wanted_id}}}"
            wanted_id = None
        pages[current].append(line)
    if skipping:
        raise GuideError("a guide-only part has no end")
    if wanted_id:
        raise GuideError(f"the id {wanted_id} has no heading")
    if not order or order[0] != "index":
        raise GuideError("the first help page must be the index")
    return order, pages


def loosen_lists(lines):
    """A blank line before a list that follows a paragraph line at once, as
    a repository's page reads it and Python-Markdown needs it."""
    out = []
    in_list = False
    previous = ""
    for line in lines:
        if LIST_ITEM.match(line):
            if previous.strip() and not in_list:
                out.append("")
            in_list = True
        elif line.strip() and not previous.strip() and not line.startswith(" "):
            in_list = False
        out.append(line)
        previous = line
    return out


def shift_headings(lines):
    """The page's highest heading becomes its h1."""
    levels = [len(m.group(1)) for m in map(HEADING.match, lines) if m]
    if not levels:
        return lines
    shift = min(levels) - 1
    out = []
    for line in lines:
        heading = HEADING.match(line)
        if heading:
            line = "#" * (len(heading.group(1)) - shift) + line[len(heading.group(1)):]
        out.append(line)
    return out


def page_file(name):
    return name + ".html"


def page_href(name):
    return urllib.parse.quote(page_file(name))


def convert(lines):
    converter = markdown.Markdown(
        extensions=["attr_list", "toc", "tables", "sane_lists"],
        extension_configs={"toc": {"slugify": github_slug}},
        output_format="html")
    return converter.convert("\n".join(lines))


HEADING_TAG = re.compile(r'<h([1-6]) id="([^"]+)">(.*?)</h\1>', re.S)
HREF = re.compile(r'<a href="([^"]*)">(.*?)</a>', re.S)
IMG = re.compile(r'<img alt="([^"]*)" src="([^"]*)"')


def title_of(body, name):
    first = HEADING_TAG.search(body)
    if not first:
        raise GuideError(f"the page {name} has no heading")
    return html.unescape(re.sub(r"<[^>]+>", "", first.group(3))).strip()


def write_book(guide, images, book):
    with open(guide, encoding="utf-8") as f:
        order, pages = split_pages(f.readlines())

    bodies = {}
    for name in order:
        lines = loosen_lists(pages[name])
        if name != "index":
            lines = shift_headings(lines)
        bodies[name] = convert(lines)

    # Where each heading of the guide ended up, by the id a repository's
    # page gives it (the guide's own links use those), and so its page and
    # its element id in the book. Two headings of one name would leave a
    # link to either ambiguous.
    where = {}
    for name, body in bodies.items():
        for heading in HEADING_TAG.finditer(body):
            slug = github_slug(heading.group(3))
            if slug in where:
                raise GuideError(f'two headings are called "{slug}" ({where[slug][0]} and {name})')
            where[slug] = (name, heading.group(2))

    titles = {name: title_of(bodies[name], name) for name in order if name != "index"}
    if os.path.isdir(book):
        shutil.rmtree(book)
    os.makedirs(os.path.join(book, "images"))
    copied = set()

    def link(match, name):
        target, text = match.group(1), match.group(2)
        if target.startswith(("http://", "https://", "mailto:")):
            return match.group(0)
        path, _, fragment = target.partition("#")
        if path:
            # The guide's links to the developers' other documents: the
            # book carries the words, not the link.
            return text
        if fragment not in where:
            raise GuideError(f"the page {name} links to #{fragment}, which no heading has")
        page, element = where[fragment]
        href = f"#{element}" if page == name else f"{page_href(page)}#{element}"
        return f'<a href="{href}">{text}</a>'

    def picture(match, name):
        alt, source = match.group(1), match.group(2)
        file_name = os.path.basename(source)
        if not source.startswith("images/") or not os.path.isfile(os.path.join(images, file_name)):
            raise GuideError(f"the page {name} shows {source}, which is not in {images}")
        if file_name not in copied:
            shutil.copyfile(os.path.join(images, file_name), os.path.join(book, "images", file_name))
            copied.add(file_name)
        return f'<img alt="{alt}" src="images/{urllib.parse.quote(file_name)}"'

    for name in order:
        body = HREF.sub(lambda m: link(m, name), bodies[name])
        body = IMG.sub(lambda m: picture(m, name), body)
        if name == "index":
            title = BOOK_TITLE
            contents = "\n".join(
                f'<li><a href="{page_href(p)}">{html.escape(titles[p])}</a></li>' for p in order if p != "index")
            body = f'<h1 id="top">{BOOK_TITLE}</h1>\n{body}\n<h2 id="contents">Contents</h2>\n<ul>\n{contents}\n</ul>'
        else:
            title = f"{titles[name]} - {BOOK_TITLE}"
        bar = ['<a href="index.html">Contents</a>' if name != "index" else "<strong>Contents</strong>"]
        for p in order[1:]:
            bar.append(f"<strong>{html.escape(titles[p])}</strong>" if p == name
                       else f'<a href="{page_href(p)}">{html.escape(titles[p])}</a>')
        with open(os.path.join(book, page_file(name)), "w", encoding="utf-8") as f:
            f.write(f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(title)}</title>
<style>{STYLE}</style>
</head>
<body>
<nav aria-label="Help pages">{" ".join(bar)}</nav>
<main>
{body}
</main>
</body>
</html>
""")


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        write_book(argv[1], argv[2], argv[3])
    except GuideError as e:
        print(f"{argv[1]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
