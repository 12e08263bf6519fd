#!/usr/bin/env bash
# End-to-end cases of the capture modes: the real program from a private copy of the run tree with
# the test plug-ins and a sheet of their tracks, always without DISPLAY (the capture renders
# off-screen), judged by its exit status, its terminal output and the files it writes.
#
#   capture_case.sh RUN_DIR PLUGIN_DIR CASE
set -u -o pipefail

if (($# != 3)); then
    echo "usage: $0 RUN_DIR PLUGIN_DIR CASE" >&2
    exit 2
fi
readonly RUN_DIR=$1 PLUGIN_DIR=$2 CASE=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrolux-capture.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
app="$work/app"

fail() {
    echo "FAIL [$CASE]: $*" >&2
    for name in terminal.txt app/stdout.txt app/stderr.txt; do
        [[ -f $work/$name ]] && { echo "----- $name -----"; cat -- "$work/$name"; } >&2
    done
    exit 1
}

# The run tree with the two flat-colour plug-ins: flat_a on layer 1 throughout with a colour that
# moves, flat_b over it during bars 3 and 4.
prepare_app() {
    mkdir -p -- "$app"
    cp -R -- "$RUN_DIR/bin" "$RUN_DIR/data" "$app/" || fail "cannot copy $RUN_DIR"
    find "$app/bin" -maxdepth 1 -type f -iname 'render*.so' -delete
    cp -- "$PLUGIN_DIR/RenderFlatA.so" "$PLUGIN_DIR/RenderFlatB.so" "$app/bin/" || fail "no test plug-ins in $PLUGIN_DIR"
    cat >"$work/layers.sheet" <<'SHEET'
track flat_a#layer
    1:1:0  1  step
track flat_b#layer
    1:1:0  0  step
    3:1:0  2  step
    5:1:0  0  step
track flat_a#r
    1:1:0  0  step
    2:1:0  1  linear
    4:1:0  0.2  step
track flat_a#b
    1:1:0  0.3  linear
    9:1:0  1  step
track flat_b#g
    1:1:0  1  step
SHEET
    rm -rf -- "$app/data/sync"
    "$app/bin/ferrolux-tool" tracks build "$work/layers.sheet" -o "$app/data/sync" >/dev/null 2>&1 ||
        fail "cannot compile the test sheet"
}

# Runs the program without a display from an unrelated folder; output names are relative to it.
# PROGRAM_PATH, when set, is the program's PATH.
capture() {
    mkdir -p -- "$work/elsewhere"
    (cd -- "$work/elsewhere" &&
        env -u DISPLAY -u WAYLAND_DISPLAY ${PROGRAM_PATH:+PATH="$PROGRAM_PATH"} "$app/bin/ferrolux" "$@") \
        >"$work/terminal.txt" 2>&1
}

case_same_frames_twice() {
    prepare_app
    capture --frames run1 --from 3300 --to 3600 --fps 30 || fail "first run failed ($?)"
    capture --frames run2 --from 3300 --to 3600 --fps 30 || fail "second run failed ($?)"
    local -a names
    mapfile -t names < <(cd -- "$work/elsewhere/run1" && ls)
    [[ ${names[*]} == "003300.png 003333.png 003366.png 003400.png 003433.png 003466.png 003500.png 003533.png 003566.png" ]] ||
        fail "unexpected frame files: ${names[*]}"
    diff -r -- "$work/elsewhere/run1" "$work/elsewhere/run2" >/dev/null || fail "two runs gave different PNG files"
    # flat_b (green) takes over at bar 3, 3428.6 ms; the letterbox rows are part of the frame.
    [[ $(convert "$work/elsewhere/run1/003400.png" -format '%w %h %[pixel:p{5,5}]' info:) != *"srgb(0,255,0)" ]] ||
        fail "003400.png is green before bar 3"
    [[ $(convert "$work/elsewhere/run1/003433.png" -format '%w %h %[pixel:p{5,5}]' info:) == *"srgb(0,255,0)" ]] ||
        fail "003433.png is not green after bar 3"
    # Chosen moments give the same pictures as the range.
    capture --frames at --at 3433,3300 || fail "--at run failed ($?)"
    cmp -s -- "$work/elsewhere/at/003433.png" "$work/elsewhere/run1/003433.png" || fail "--at 3433 differs from the range's frame"
}

case_video_with_music() {
    prepare_app
    command -v ffprobe >/dev/null || fail "ffprobe is not installed (Debian: ffmpeg)"
    capture --capture clip/show.mp4 --from 1001 --to 3001 --fps 30 || fail "the capture failed ($?)"
    local video="$work/elsewhere/clip/show.mp4" probe
    [[ -f $video ]] || fail "no clip/show.mp4"
    [[ -z $(ls -A -- "$work/elsewhere/clip" | grep -v '^show.mp4$') ]] || fail "left files beside the video: $(ls -A "$work/elsewhere/clip")"
    probe=$(ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,pix_fmt,nb_read_frames,duration,width,height \
        -of compact=p=0:nk=0 -- "$video") || fail "ffprobe cannot read the video"
    echo "$probe"
    grep -q '^codec_name=h264|codec_type=video|width=1280|height=720|pix_fmt=yuv420p|duration=2.000000|nb_read_frames=60$' <<<"$probe" ||
        grep -qE 'codec_name=h264.*pix_fmt=yuv420p.*duration=2\.0000.*nb_read_frames=60' <<<"$probe" ||
        fail "the video stream is not 60 H.264 yuv420p frames over 2 s"
    local audio
    audio=$(grep 'codec_type=audio' <<<"$probe") || fail "no audio stream"
    [[ $audio == *codec_name=aac* ]] || fail "the audio is not AAC"
    local duration=${audio#*duration=}
    duration=${duration%%|*}
    awk -v d="$duration" 'BEGIN { exit !(d >= 1.97 && d <= 2.03) }' || fail "the audio lasts $duration s, not 2 s"
}

case_timing_table() {
    prepare_app
    # Ten frames kept and, before them, ten of warm-up (1000 ms at 10 fps).
    capture --frames frames --from 3000 --to 4000 --fps 10 --warmup 1000 || fail "the capture failed ($?)"
    local terminal="$work/terminal.txt"
    grep -qE '^  scene flat_a +20 ' "$terminal" || fail "the timing table has no row of 20 frames for flat_a"
    grep -qE '^  scene flat_b +' "$terminal" || fail "the timing table has no row for flat_b"
    grep -qE '^  host ' "$terminal" || fail "the timing table has no row for the host"
    grep -q 'capture: frame 20/20' "$terminal" || fail "no progress line reached 20/20"
    # Nothing was played: the audio device is never opened in a capture.
    ! grep -q 'bass' "$app/stdout.txt" "$app/stderr.txt" || fail "the capture used the audio device"
}

case_contact_sheet() {
    prepare_app
    capture --contact-sheet sheet.png --every 30000 --warmup 0 || fail "the capture failed ($?)"
    local size
    size=$(convert "$work/elsewhere/sheet.png" -format '%w %h' info:) || fail "no readable sheet.png"
    # Six frames (0 ... 150 s) in one row of 320 x 136 thumbnails with 8-pixel gaps and a label band.
    [[ $size == "1976 175" ]] || fail "sheet.png is $size"
}

# Each bad input: one line on the terminal, exit code 2, no window and no file.
case_bad_input() {
    prepare_app
    local -a cases=(
        "--capture x.mp4 --from 2000 --to 1000|empty or reversed"
        "--capture x.mp4 --to 200000|past the end mark"
        "--capture x.mp4 --fps 0|--fps must be"
        "--capture x.mp4 --fps -5|--fps must be"
        "--capture x.mp4 --fps 99999|--fps must be"
        "--frames d --at 5,x|whole number"
        "--bogus|unknown option"
        "--frames $work/blocker/sub --at 0|cannot make the output folder"
        "--capture $work/blocker/x.mp4|cannot make the output folder"
    )
    : >"$work/blocker" # a file where a folder would have to be made
    local entry args expected status
    for entry in "${cases[@]}"; do
        args=${entry%%|*}
        expected=${entry#*|}
        rm -f -- "$app/stdout.txt"
        # shellcheck disable=SC2086
        capture $args
        status=$?
        ((status == 2)) || fail "'$args' ended with $status, not 2"
        (($(wc -l <"$work/terminal.txt") == 1)) || fail "'$args' printed more than one line"
        grep -qF -- "$expected" "$work/terminal.txt" || fail "'$args' did not say '$expected'"
        [[ ! -e $app/stdout.txt ]] || fail "'$args' started the show"
        [[ -z $(ls -A -- "$work/elsewhere") ]] || fail "'$args' left files: $(ls -A -- "$work/elsewhere")"
    done
    capture --help || fail "--help ended with $?"
    grep -q -- '--contact-sheet' "$work/terminal.txt" || fail "--help does not list --contact-sheet"
}

# A missing encoder and an encoder that fails: a clear line, a non-zero exit, no file by that name.
case_encoder_failures() {
    prepare_app
    mkdir -p -- "$work/bin-noffmpeg" "$work/bin-badffmpeg"
    printf '#!/bin/sh\necho "this encoder always fails" >&2\nexit 1\n' >"$work/bin-badffmpeg/ffmpeg"
    chmod +x -- "$work/bin-badffmpeg/ffmpeg"
    local status
    PROGRAM_PATH="$work/bin-noffmpeg" capture --capture out.mp4 --to 500
    status=$?
    ((status != 0 && status != 2)) || fail "without ffmpeg the exit status is $status"
    grep -q 'ffmpeg program is not installed' "$work/terminal.txt" || fail "no line about the missing ffmpeg"
    PROGRAM_PATH="$work/bin-badffmpeg:$PATH" capture --capture out.mp4 --to 500
    status=$?
    ((status != 0)) || fail "a failing encoder ended with status 0"
    grep -q 'ffmpeg' "$work/terminal.txt" || fail "no line about the failed encode"
    [[ -z $(ls -A -- "$work/elsewhere") ]] || fail "a failed encode left files: $(ls -A -- "$work/elsewhere")"
}

"case_$CASE" || exit 1
echo "[$CASE] passed"
