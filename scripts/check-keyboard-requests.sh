#!/usr/bin/env bash
# The program gives a window the keyboard through KeyboardRequests alone, so
# that what tells a screen reader of the windows' activation knows which
# window the program asked for. This check fails on every file of the
# sources that activates a window itself (QWidget::activateWindow,
# QWindow::requestActivate), in code (comments aside), but the one that
# keeps the requests.
# Usage: check-keyboard-requests.sh <source root>
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 <source root>" >&2
    exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"
cd "$1"
status=0
found=$(offenders '\b(activateWindow|requestActivate)\s*\(' src | grep -v '^src/services/desktop/keyboard_requests\.cpp:' || true)
report_found "these files activate a window themselves, not through KeyboardRequests::askFor:" "$found"
[ $status -eq 0 ] && echo "every window is given the keyboard through KeyboardRequests"
exit $status
