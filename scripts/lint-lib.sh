# Shared by the check-*.sh lint scripts (sourced, not run).

# Prints "file:line: text" for every line of the .h and .cpp files below the
# given folders that matches the Perl pattern, line comments dropped first (so
# a comment may name what the code may not). Folders that do not exist are
# passed over. Usage: offenders PATTERN FOLDER...
offenders() {
    local pat=$1
    shift
    local dirs=()
    for d in "$@"; do [ -e "$d" ] && dirs+=("$d"); done
    [ ${#dirs[@]} -eq 0 ] && return 0
    find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
        | xargs -0 -r perl -ne 'BEGIN { $p = shift @ARGV } my $l = $_; $l =~ s{//.*$}{}; print "$ARGV:$.: $_" if $l =~ /$p/; close ARGV if eof' "$pat"
}

# When found is not empty: prints the heading and found to standard error and
# sets status to 1. Usage: report_found HEADING "$found"
report_found() {
    if [ -n "$2" ]; then
        echo "$1" >&2
        echo "$2" >&2
        status=1
    fi
}
