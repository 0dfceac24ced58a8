#!/bin/sh
# Writes the picture walk's seeds into the folder given: the smallest whole
# TIFF (one strip of one byte), JPEG (a table, a scan with a stuffed byte and
# a restart marker) and PNG (its header and end chunks) the walk takes.
#   fuzz/picture_seeds.sh folder
set -eu
printf 'II*\000\010\000\000\000\002\000\021\001\004\000\001\000\000\000\046\000\000\000\027\001\004\000\001\000\000\000\001\000\000\000\000\000\000\000\377' > "$1/tiff"
printf 'MM\000*\000\000\000\010\000\002\001\021\000\003\000\000\000\001\000\046\000\000\001\027\000\003\000\000\000\001\000\001\000\000\000\000\000\000\377' > "$1/tiff-big-endian"
printf '\377\330\377\333\000\004\000\000\377\332\000\002\022\377\000\064\377\320\126\377\331' > "$1/jpeg"
printf '\211PNG\r\n\032\n\000\000\000\015IHDR\000\000\000\001\000\000\000\001\010\000\000\000\000\000\000\000\000\000\000\000\000IEND\000\000\000\000' > "$1/png"
