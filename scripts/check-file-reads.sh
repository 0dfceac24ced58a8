#!/usr/bin/env bash
# Every file the program reads or copies is checked first, without blocking,
# to be a regular file of a sane size (SafeFiles::OpenChecked and what is
# built on it: ReadWholeFile, ReadFileStart, ReadSettingsFile, CopyFile in
# src/services/safe_files.*): opening a FIFO for reading waits for a writer
# for ever, a device may act on its open. This check fails on every file of
# src/ that opens a file for reading by its name some other way, in code
# (comments aside): a QFile opened for reading by name, QFile::copy,
# QSettings on a file, std::ifstream, fopen, open(2), sf_open for reading,
# zip_open, FluidSynth's own load. A QFile may read a checked descriptor
# (file.open(checked.descriptor(), ...)), which none of the patterns names.
# The few places that must open by name themselves are listed below, each
# with the line's pattern and why it may.
# Usage: check-file-reads.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
source "$(dirname "${BASH_SOURCE[0]}")/lint-lib.sh"

pattern='\bopen\(\s*(QIODevice|QFile|QFileDevice)::(ReadOnly|ReadWrite)|QFile::copy\b|\bQSettings\s+\w+\s*[({]|\bifstream\b|\bfopen\s*\(|(^|[^\w.>])::open\s*\(|\bsf_open\s*\([^;]*SFM_(READ|RDWR)|\bzip_open\s*\(|\bfluid_synth_sfload\s*\('

# file|what the line holds (a Perl pattern, without a bar)|why it may open by name
allowed=(
    'src/services/safe_files.cpp|::open\s*\(|the checks themselves'
    'src/services/safe_files.cpp|QSettings\s+\w+|the checked bytes in memory that ReadSettingsFile gives QSettings'
    'src/platform/files/fs_ref.cpp|O_PATH|an O_PATH descriptor names the file and reads nothing'
    'src/pictures/picture_loader.cpp|heldBytes\.open|a QBuffer over bytes already read from a checked file'
    'src/engine/audio/audio_engine.cpp|fopen|the audio thread links no Qt; it reads only SoundFonts the synthesizers found as regular files (Synthesizers::ScanDevices, BankFiles::Check)'
    'src/engine/audio/audio_engine.cpp|fluid_synth_sfload|FluidSynth opens a SoundFont by name itself, and only one found as a regular file'
    'src/engine/instruments/program_loudness.cpp|fluid_synth_sfload|FluidSynth opens a SoundFont by name itself, and only one found as a regular file'
    'src/sleepwake/helper/wakealarm_main.cpp|ifstream|the root helper links no Qt and reads only the one fixed sysfs wake alarm file'
    'src/sleepwake/helper/wakealarm_main.cpp|fopen\(kAlarmFile, "w"\)|the root helper writes that file'
)

status=0
found=$(offenders "$pattern" src)
left=()
while IFS= read -r line; do
    [ -z "$line" ] && continue
    file=${line%%:*}
    text=${line#*:*:}
    ok=0
    for entry in "${allowed[@]}"; do
        IFS='|' read -r allowedFile allowedText _ <<<"$entry"
        if [ "$file" = "$allowedFile" ] && perl -e 'exit(($ARGV[1] =~ /$ARGV[0]/) ? 0 : 1)' "$allowedText" "$text"; then
            ok=1
            break
        fi
    done
    [ $ok -eq 0 ] && left+=("$line")
done <<<"$found"

# An entry that no longer matches anything is out of date.
for entry in "${allowed[@]}"; do
    IFS='|' read -r allowedFile allowedText _ <<<"$entry"
    if [ ! -f "$allowedFile" ] || ! perl -e 'exit(($ARGV[1] =~ /$ARGV[0]/) ? 0 : 1)' "$allowedText" "$(grep -F "" "$allowedFile" | perl -pe 's{//.*$}{}' | tr '\n' ' ')"; then
        echo "the allowed read \"$allowedText\" is no longer in $allowedFile: the check's list is out of date" >&2
        status=1
    fi
done

report_found "these files open a file for reading by name, past SafeFiles::OpenChecked's checks:" \
    "$(printf '%s\n' "${left[@]+"${left[@]}"}")"
[ $status -eq 0 ] && echo "every file read or copied goes through SafeFiles' checks"
exit $status
