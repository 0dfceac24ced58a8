#!/usr/bin/env bash
# Windows reach each other through the core's signals and commands, or through
# a Qt signal the program connects once; never through a callable one window
# keeps and the program fills in with another window's code. So a window
# header (src/windows/**/*.h) declares no std::function data member and no
# alias for a std::function type, except the ones named below, each used
# inside its own window (a form's table of controls, an undo entry's record
# into the window's own stack, a test's stand-in for one of the window's own
# dialogs). Parameters are not declarations here: a helper that takes a
# callable for its own controls is fine.
# Usage: check-window-function-members.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
[ -d src/windows ] || { echo "src/windows is missing" >&2; exit 1; }

# "file:name  reason". The reason is for the reader; the check reads the first word.
allowed=(
    # The editor's pages bind their own controls to mood cells.
    "src/windows/editor/editor_page.h:m_cells  each bound cell's loader, inside the page"
    "src/windows/editor/mood_cell_undo.h:Record  the record into the editor's own undo stack"
    "src/windows/editor/mood_cell_undo.h:m_showPage  shows the editor's own page of a control"
    "src/windows/editor/mood_cell_undo.h:m_reloadMood  reloads the editor's own controls"
    # A test's stand-in for the soundfile page's own folder dialog.
    "src/windows/editor/soundfile_page.h:chooseFolder  the page's own folder dialog"
    # The main window's own parts: its undo entries, its commands and toolbar,
    # its background menu and drawn pictures, each set by the main window.
    "src/windows/main/mood_choice_undo.h:m_record  the record into the main window's undo stack"
    "src/windows/main/list_order_undo.h:m_apply  applies an order to the main window's own lists"
    "src/windows/main/list_order_undo.h:m_record  the record into the main window's undo stack"
    "src/windows/main/main_pictures.h:painter  a row of the main window's table of drawn pictures"
    "src/windows/main/main_pictures.h:level  a row of the main window's table of drawn pictures"
    "src/windows/main_commands/main_context_menu.h:help  the main window's background menu, set by the main window"
    "src/windows/main_commands/main_context_menu.h:toggleWindowDrag  as help"
    "src/windows/main_commands/main_context_menu.h:toggleLiveResize  as help"
    "src/windows/main_commands/main_context_menu.h:toggleSmall  as help"
    "src/windows/main_commands/main_context_menu.h:toggleToolbar  as help"
    "src/windows/main_commands/main_window_commands.h:inputs  the main window's own state for its commands"
    "src/windows/main_commands/main_window_commands.h:updateWindowSmall  as inputs"
    "src/windows/main_commands/main_window_commands.h:setColumnWidths  as inputs"
    "src/windows/main_commands/main_window_commands.h:redraw  as inputs"
    "src/windows/main_commands/main_window_commands.h:newMood  as inputs"
    "src/windows/main_commands/main_window_commands.h:createMood  as inputs"
    "src/windows/main_commands/main_window_commands.h:Handler  a command of the main window's own table"
    "src/windows/main_commands/main_toolbar.h:run  a row of the main toolbar's table of items"
    "src/windows/main_commands/main_toolbar.h:available  a row of the main toolbar's table of items"
    "src/windows/main_commands/main_toolbar.h:m_beep  the toolbar's beep (a test counts it)"
    "src/windows/main_commands/main_toolbar.h:m_layoutChanged  the main window's own redraw"
    # The copy sheet's copy, given by the main window that shows it.
    "src/windows/main/copy_moods_window.h:m_copy  the main window's copy of the chosen theme's moods"
    # The pictures: the import's play state, a test's stand-in for the core's player.
    "src/windows/pictures/add_pic_window.h:isPlaying  the core's player; tests without sound put their own in"
    "src/windows/pictures/add_pic_window.h:setPlaying  as isPlaying"
    "src/windows/pictures/scene_window_slot.h:m_timers  the program's window timers, made after the slot"
    # The preferences window's own dialogs and writes, which tests answer.
    "src/windows/prefs/prefs_window.h:chooseSynthFiles  the window's own file dialog"
    "src/windows/prefs/prefs_window.h:savePrefsNow  the window's own write of the preferences"
    "src/windows/prefs/prefs_window.h:askSchemeName  the window's own scheme-name window"
    "src/windows/prefs/prefs_window.h:chooseSchemeFile  the window's own file dialogs"
    "src/windows/prefs/prefs_window.h:load  a row of the window's table of check boxes"
    # The recording window is made anew at each show: what the program (its
    # shared menu items) or a test (its file dialog's answer) gives every new
    # window.
    "src/windows/record/record_window_slot.h:prepare  a test's set-up of each new window's own dialogs"
    # The sleep and wake sheet and the permission window are given the
    # computer's sleep and wake-up and the help pages by the one object that
    # makes them (SleepWakeWindows), never by another window.
    "src/windows/sleepwake/wake_permission_window.h:check  the permission check, given by SleepWakeWindows"
    "src/windows/sleepwake/wake_permission_window.h:cancel  the permission check, given by SleepWakeWindows"
    "src/windows/sleepwake/sleep_wake_timer_window.h:wakeCheck  the computer's wake-up, given by SleepWakeWindows"
    "src/windows/sleepwake/sleep_wake_timer_window.h:help  the help pages, given by SleepWakeWindows"
    # The quick windows' drawn parts.
    "src/windows/quick/quick_parts.h:painter  a row of a quick window's table of drawn parts"
    "src/windows/quick/quick_parts.h:value  a row of a quick window's table of drawn parts"
)

# "file:line:name" for every std::function data member or alias: the
# declaration ends the line with ";" after the name (a member, with or
# without its first value), or is "using NAME = std::function<...>;".
found=$(grep -rn --include='*.h' 'std::function<' src/windows | perl -ne '
    next unless /^([^:]+):(\d+):(.*)$/;
    my ($file, $line, $code) = ($1, $2, $3);
    $code =~ s{//.*$}{};
    if ($code =~ /^\s*using\s+(\w+)\s*=\s*std::function</) { print "$file:$line:$1\n"; next; }
    # The type with its nested angle brackets, then the declared name.
    while ($code =~ /std::function</g) {
        my $depth = 1; my $pos = pos($code);
        while ($depth > 0 && $pos < length($code)) {
            my $c = substr($code, $pos++, 1);
            $depth++ if $c eq "<"; $depth-- if $c eq ">";
        }
        my $rest = substr($code, $pos);
        $rest =~ s/^\s*>+//;
        if ($rest =~ /^\s*(\w+)\s*(?:=[^,()]*|\{[^}]*\})?\s*;\s*$/) { print "$file:$line:$1\n"; }
    }')

status=0
while IFS= read -r hit; do
    [ -z "$hit" ] && continue
    file=${hit%%:*}
    name=${hit##*:}
    ok=0
    for entry in "${allowed[@]}"; do
        [ "${entry%% *}" = "$file:$name" ] && { ok=1; break; }
    done
    if [ $ok -eq 0 ]; then
        echo "$hit: a std::function member in a window header; use a core signal or command, or a Qt signal the program connects" >&2
        status=1
    fi
done <<< "$found"

# An exception whose member is gone goes too, so the list stays the truth.
for entry in "${allowed[@]}"; do
    key=${entry%% *}
    if ! grep -qx "${key%%:*}:[0-9]*:${key##*:}" <<< "$found"; then
        echo "$key is named as an exception but declares no such member any more" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "no window header keeps a std::function member that wires it to another window"
exit $status
