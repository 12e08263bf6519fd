#!/usr/bin/env bash
# End-to-end cases of the real program: a private copy of the run tree, started from an unrelated
# folder, on an X server, driven by key presses, judged by its two log files and its exit status.
#
#   run_case.sh RUN_DIR WIDTH HEIGHT CASE
#
# RUN_DIR is the build's run tree (bin/ beside data/), WIDTH and HEIGHT the build's window size.
# With DISPLAY set, that X server's screen must be exactly the window size (the test script runs
# ctest under xvfb-run for this); without it, the case starts its own Xvfb. The display_mode and
# no_display cases make their own display conditions either way.
set -u -o pipefail

if (($# != 4)); then
    echo "usage: $0 RUN_DIR WIDTH HEIGHT CASE" >&2
    exit 2
fi
readonly RUN_DIR=$1 WIDTH=$2 HEIGHT=$3 CASE=$4

readonly WINDOW_TITLE="tolvex opengl"
readonly MUSIC_NAME="demotrack-2014-03-24e.ogg"
# Every wait polls up to this long: generous, since the machine is shared and start-up renders
# with a software GL driver.
readonly WAIT_SECONDS=${FERROLUX_E2E_WAIT_SECONDS:-30}
# The show ends 171 s into the music; it may start late and the dummy audio device may run a
# little slow, hence the margin.
readonly SHOW_SECONDS=300
# The whole-show case: how long the loading picture's fade may take after the last scene has loaded,
# and how much more memory the third run may hold after loading than the first.
readonly LOAD_SETTLE_SECONDS=10
readonly RESIDENT_GROWTH_KB=8192

work=""
app=""
launch=""
program_pid=""
program_status=""
window_id=""
root_window=""
xvfb_pid=""
holder_pid=""
music=""

log() { printf '[%s] %s\n' "$CASE" "$*"; }

print_logs() {
    local name
    [[ -n $app ]] || return 0
    for name in stdout.txt stderr.txt; do
        echo "----- $name -----"
        if [[ -f $app/$name ]]; then
            cat -- "$app/$name"
        else
            echo "(not written)"
        fi
    done
    for name in stdout.txt stderr.txt; do
        if [[ -f $launch/$name ]]; then
            echo "----- $name, written to the folder the program was started from -----"
            cat -- "$launch/$name"
        fi
    done
    if [[ -s ${work:-}/console.txt ]]; then
        echo "----- the program's console, before its logs were opened -----"
        cat -- "$work/console.txt"
    fi
    echo "-----------------"
}

fail() {
    echo "FAIL [$CASE]: $*" >&2
    print_logs >&2
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    if [[ -n $program_pid ]]; then
        kill -TERM "$program_pid" 2>/dev/null
        wait_until_gone "$program_pid" 5 || kill -KILL "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    if [[ -n $holder_pid ]]; then
        kill -TERM "$holder_pid" 2>/dev/null
        wait "$holder_pid" 2>/dev/null
    fi
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    [[ -n $work ]] && rm -rf -- "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A child that has ended but is not yet reaped still answers kill -0, so ask /proc for its state.
process_running() {
    local state
    [[ -r /proc/$1/stat ]] || return 1
    read -r _ _ state _ <"/proc/$1/stat" || return 1
    [[ $state != Z ]]
}

wait_until_gone() {
    local pid=$1 deadline=$((SECONDS + $2))
    while process_running "$pid"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Reaps the program once it has ended and keeps its exit status.
reap_program() {
    [[ -n $program_pid ]] || return 0
    wait "$program_pid"
    program_status=$?
    program_pid=""
}

program_running() { [[ -n $program_pid ]] && process_running "$program_pid"; }

# An extended regular expression that matches TEXT literally.
re_literal() { printf '%s' "$1" | sed 's/[][\\.*^$+?(){}|]/\\&/g'; }

# --- the display -----------------------------------------------------------------------------

# Starts a private Xvfb and points DISPLAY at it. Xvfb picks a free display number itself and
# reports it once it accepts clients: several cases may start servers at the same moment, and
# xvfb-run's own choice of number races between them. Arguments after the screen size go to Xvfb.
start_xvfb() {
    local screen=$1 fd_file="$work/xvfb.display" deadline=$((SECONDS + WAIT_SECONDS))
    shift
    : >"$fd_file"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset "$@" 3>"$fd_file" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    until [[ $(cat -- "$fd_file") == *[0-9]* ]]; do
        process_running "$xvfb_pid" || { cat -- "$work/xvfb.log" >&2; fail "Xvfb ${screen} did not start"; }
        ((SECONDS < deadline)) || fail "Xvfb ${screen} reported no display after ${WAIT_SECONDS} s"
        sleep 0.1
    done
    export DISPLAY=":$(tr -dc 0-9 <"$fd_file")"
    unset XAUTHORITY
    log "started Xvfb ${screen} on $DISPLAY"
}

# An X server resets itself whenever its last client leaves (unless started with -noreset) and
# refuses connections meanwhile: with cases sharing one server in parallel, one case's program
# quitting could make the next program fail to open the display. A connection of our own, held
# for the whole case, keeps the server from resetting under this case; opening it is retried.
# xprop -spy reports the (absent) property once connected and then waits for changes.
hold_display() {
    local out="$work/display-hold.txt" deadline=$((SECONDS + WAIT_SECONDS))
    while :; do
        stdbuf -oL xprop -root -spy FERROLUX_E2E_HOLD >"$out" 2>&1 &
        holder_pid=$!
        while process_running "$holder_pid" && [[ ! -s $out ]]; do
            sleep 0.1
        done
        process_running "$holder_pid" && return 0
        wait "$holder_pid"
        holder_pid=""
        ((SECONDS < deadline)) || fail "cannot connect to DISPLAY=$DISPLAY: $(cat -- "$out")"
        sleep 0.2
    done
}

# The window size is a display mode only on a screen of exactly that size; any other screen
# fails every case with "failed creating window", which would hide what went wrong.
use_window_sized_display() {
    if [[ -z ${DISPLAY:-} ]]; then
        start_xvfb "${WIDTH}x${HEIGHT}"
        return
    fi
    hold_display
    local geometry
    geometry=$(xwininfo -root 2>&1) || fail "cannot reach the X server on DISPLAY=$DISPLAY: $geometry"
    local w h
    w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
    [[ $w == "$WIDTH" && $h == "$HEIGHT" ]] ||
        fail "the screen of DISPLAY=$DISPLAY is ${w}x${h}, the window needs exactly ${WIDTH}x${HEIGHT}" \
            "(unset DISPLAY to have each case start its own Xvfb)"
}

# Cases that judge the picture read it from the root window, so they need a screen of their own:
# on a server shared with other cases, every window covers the same place and the screenshot would
# show whichever is on top. The root is white, so a screen without the program's window never
# passes for any colour the show draws.
use_private_screen() {
    local tool
    for tool in xwd convert; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (Debian: x11-apps, imagemagick)"
    done
    start_xvfb "${WIDTH}x${HEIGHT}" -wr
}

# --- the picture -----------------------------------------------------------------------------

# Samples a 5x3 grid over the middle half of the screen's height: inside the letterbox picture of
# either window size, and covering its width.
screen_samples() {
    local top=$((HEIGHT / 4)) rows=$((HEIGHT / 2))
    xwd -root -silent 2>/dev/null |
        convert xwd:- -crop "${WIDTH}x${rows}+0+${top}" +repage -sample '5x3!' -depth 8 txt:- 2>/dev/null |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Names the screen's colour: red, green, blue, black or white when every sample is exactly that
# colour (cleared frames have exact values, while the loading picture's darkest fade frames come
# within a step or two of black), "other" when not, "unreadable" when there was no screenshot.
screen_colour() {
    screen_samples | awk '
        { n++; key = $1 " " $2 " " $3; if (n == 1) first = key; else if (key != first) mixed = 1 }
        END {
            if (n != 15) { print "unreadable"; exit }
            if (mixed) { print "other"; exit }
            name["255 0 0"] = "red"; name["0 255 0"] = "green"; name["0 0 255"] = "blue"
            name["0 0 0"] = "black"; name["255 255 255"] = "white"
            print (first in name) ? name[first] : "other"
        }'
}

is_one_of() {
    local item=$1 candidate
    shift
    for candidate; do
        [[ $item == "$candidate" ]] && return 0
    done
    return 1
}

now_ms() {
    local us=${EPOCHREALTIME//[.,]/}
    echo $((10#$us / 1000))
}

# Screenshots the show over and over until it has shown the COLOURs in this order, each for at
# least MIN_RUN screenshots in a row. The show's own clock decides when its colours change, so
# only their order is judged, not when they came. Before the first colour any picture other than
# the expected ones may show (the loading screen, its fade); after it, every screenshot must be
# the current colour or the next one.
#   expect_colours MIN_RUN COLOUR...
expect_colours() {
    local min_run=$1
    shift
    local -a want=("$@")
    local last=$((${#want[@]} - 1)) stage=-1 run=0 colour seen="" start deadline=$((SECONDS + WAIT_SECONDS))
    start=$(now_ms)
    while :; do
        if ! program_running; then
            reap_program
            fail "the program ended (exit status $program_status) while the screen was watched; screenshots:$seen"
        fi
        colour=$(screen_colour)
        local ms=$(($(now_ms) - start))
        seen+=" $((ms / 1000)).$((ms % 1000 / 100))s:$colour"
        if ((stage < 0)); then
            if [[ $colour == "${want[0]}" ]]; then
                stage=0
                run=1
            elif is_one_of "$colour" "${want[@]}"; then
                fail "the screen turned $colour before it was ${want[0]}; screenshots:$seen"
            fi
        elif [[ $colour == "${want[stage]}" ]]; then
            run=$((run + 1))
        elif ((stage < last && run >= min_run)) && [[ $colour == "${want[stage + 1]}" ]]; then
            stage=$((stage + 1))
            run=1
        else
            fail "expected the colours ${want[*]} in this order, each in at least $min_run screenshots;" \
                "screenshots:$seen"
        fi
        if ((stage == last && run >= min_run)); then
            log "screenshots:$seen"
            return 0
        fi
        ((SECONDS < deadline)) ||
            fail "the screen did not show ${want[*]} within ${WAIT_SECONDS} s; screenshots:$seen"
        sleep 0.2
    done
}

# --- the program -----------------------------------------------------------------------------

# Lays out work/app as a run tree of its own, so that parallel cases never share log files.
# bin/ is copied, not linked: the program finds its folder through its own resolved path, and a
# link would send it, and its logs, back to the build's run tree.
# DATA: "built" copies the generated data, "not_ogg" puts random bytes where the music belongs,
# "missing" leaves the music folder empty.
prepare_app() {
    local data=$1
    work=$(mktemp -d "${TMPDIR:-/tmp}/ferrolux-e2e.XXXXXX") || fail "mktemp failed"
    work=$(cd -- "$work" && pwd -P)
    app="$work/app"
    launch="$work/elsewhere"
    mkdir -p -- "$app" "$launch"
    cp -R -- "$RUN_DIR/bin" "$app/bin" || fail "cannot copy $RUN_DIR/bin"
    # The show's own scenes load models and programs for seconds and log as they go; only the whole
    # show runs with them. The other cases are about the host and bring the plug-ins they need.
    [[ $CASE == full_show ]] || remove_scene_plugins
    case $data in
    built) cp -R -- "$RUN_DIR/data" "$app/data" || fail "cannot copy $RUN_DIR/data" ;;
    not_ogg)
        mkdir -p -- "$app/data/music"
        head -c 262144 /dev/urandom >"$app/data/music/$MUSIC_NAME"
        ;;
    missing) mkdir -p -- "$app/data/music" ;;
    *) fail "unknown data layout '$data'" ;;
    esac
    music="$app/data/music/$MUSIC_NAME"
}

# Starts the program from a folder other than its run tree; the start-up log must still name the
# run tree as the working folder. Extra arguments are NAME=VALUE settings for the program's
# environment; they come after the default audio driver, so a case can override it.
start_program() {
    env -C "$launch" SDL_AUDIODRIVER=dummy "$@" "$app/bin/ferrolux" </dev/null >"$work/console.txt" 2>&1 &
    program_pid=$!
    log "started the program (pid $program_pid)"
}

# Takes out any scene plug-ins the build's run tree holds (the show's own scenes), so that a case
# decides alone which plug-ins its run tree has.
remove_scene_plugins() {
    find "$app/bin" -maxdepth 1 -type f -iname 'render*.so' -delete ||
        fail "cannot remove the scene plug-ins from $app/bin"
}

# Copies the named test plug-ins (built into FERROLUX_E2E_PLUGIN_DIR) into the run tree's bin/.
add_test_plugins() {
    local dir=${FERROLUX_E2E_PLUGIN_DIR:-} name
    [[ -n $dir && -d $dir ]] ||
        fail "FERROLUX_E2E_PLUGIN_DIR='$dir' is no folder of test plug-ins (ctest sets it)"
    for name; do
        cp -- "$dir/$name" "$app/bin/$name" || fail "cannot copy the test plug-in $dir/$name"
    done
}

# Replaces the run tree's sync tracks with those compiled from SHEET by the run tree's own tool.
use_sync_sheet() {
    local sheet=$1 out
    rm -rf -- "$app/data/sync"
    out=$("$app/bin/ferrolux-tool" tracks build "$sheet" -o "$app/data/sync" 2>&1) ||
        fail "ferrolux-tool could not compile $sheet: $out"
}

# Fails unless the compiled track NAME has, at each music time (ms) given, the value given:
#   expect_track NAME MS=VALUE...
# A check of the case's own sheet: a mistake there would otherwise show as a fault of the program.
expect_track() {
    local name=$1 pair got
    shift
    local -a times=() values=()
    for pair; do
        times+=("${pair%%=*}")
        values+=("${pair#*=}")
    done
    got=$("$app/bin/ferrolux-tool" tracks eval "$app/data/sync" "$name" "${times[@]}" 2>&1) ||
        fail "ferrolux-tool cannot evaluate $name: $got"
    local -a got_values
    mapfile -t got_values <<<"$got"
    [[ ${got_values[*]} == "${values[*]}" ]] ||
        fail "the track $name is ${got_values[*]} at ${times[*]} ms, the case needs ${values[*]}"
}

# Polls FILE (in the run tree) until a line matches the regular expression RE. Fails at the
# timeout, or as soon as the program has ended without writing it.
wait_for_line() {
    local file="$app/$1" re=$2 what=$3 deadline=$((SECONDS + WAIT_SECONDS))
    while ! grep -Eq -- "$re" "$file" 2>/dev/null; do
        if ! program_running; then
            reap_program
            grep -Eq -- "$re" "$file" 2>/dev/null && return 0
            fail "the program ended (exit status $program_status) without writing $what to $1"
        fi
        ((SECONDS < deadline)) || fail "waited ${WAIT_SECONDS} s for $what in $1"
        sleep 0.2
    done
}

wait_for_exit() {
    local seconds=${1:-$WAIT_SECONDS}
    [[ -n $program_pid ]] || return 0
    wait_until_gone "$program_pid" "$seconds" || fail "the program is still running after ${seconds} s"
    reap_program
}

expect_status() {
    [[ $program_status == "$1" ]] || fail "exit status $program_status, expected $1"
}

# Fails unless FILE has lines matching each regular expression, in this order; other lines may
# come between them.
expect_in_order() {
    local file=$1
    shift
    local -a res=("$@")
    local i=0 line
    while ((i < ${#res[@]})) && IFS= read -r line; do
        if [[ $line =~ ${res[i]} ]]; then
            i=$((i + 1))
        fi
    done <"$app/$file"
    ((i == ${#res[@]})) || fail "$file has no line matching /${res[i]}/ (after the earlier expected lines)"
}

# Fails unless FILE has a line matching the first regular expression that the following lines
# match, one each, and the line after them does not match the last: a report of exactly that many
# lines.
expect_block() {
    local file=$1
    shift
    local -a res=("$@")
    local -a lines
    mapfile -t lines <"$app/$file"
    local i k n=${#res[@]}
    for ((i = 0; i < ${#lines[@]}; i++)); do
        [[ ${lines[i]} =~ ${res[0]} ]] || continue
        for ((k = 1; k < n; k++)); do
            [[ ${lines[i + k]-} =~ ${res[k]} ]] ||
                fail "in $file, line $((i + k + 1)) after /${res[0]}/ does not match /${res[k]}/"
        done
        if ((n > 1)) && [[ ${lines[i + n]-} =~ ${res[n - 1]} ]]; then
            fail "in $file, the report starting /${res[0]}/ runs past its $n lines"
        fi
        return 0
    done
    fail "$file has no line matching /${res[0]}/"
}

line_count() { wc -l <"$app/$1"; }

# Fails unless the lines of FILE after its first SKIP lines are exactly the ones given.
expect_lines_after() {
    local file=$1 skip=$2
    shift 2
    local expected got
    expected=$(printf '%s\n' "$@")
    got=$(tail -n +$((skip + 1)) -- "$app/$file")
    [[ $got == "$expected" ]] || fail "after its first $skip lines, $file should be exactly:"$'\n'"$expected"
}

# Keys go to the program's own window as events addressed to it (xdotool key --window, which
# uses XSendEvent), not through XTEST. XTEST follows the input focus, and there is no window
# manager to keep it: cases share one X server in parallel, and SDL gives each new window the
# focus as it appears, so keys sent after a windowfocus could land in another case's program.
# SDL accepts the synthetic events and reads both the key (Escape, Home) and the text ('m', 'M')
# from the event's key code and modifier state, which xdotool fills in.
find_window() {
    [[ -n $window_id ]] && return 0
    local deadline=$((SECONDS + WAIT_SECONDS)) errors="$work/xdotool-search.txt"
    # The search walks every window on the server and gives up when one of them vanishes under
    # it, as another case's window may: search again.
    until window_id=$(xdotool search --all --pid "$program_pid" --name "^${WINDOW_TITLE}\$" 2>"$errors" |
        head -n 1) && [[ -n $window_id ]]; do
        if ! program_running; then
            reap_program
            fail "the program ended (exit status $program_status) before keys could be sent"
        fi
        ((SECONDS < deadline)) ||
            fail "no window titled '$WINDOW_TITLE' of pid $program_pid after ${WAIT_SECONDS} s:" \
                "$(cat -- "$errors")"
        sleep 0.2
    done
}

# xdotool keeps to XSendEvent only while the target window does not have the input focus; for
# the focused window it switches to XTEST, whose keys go wherever the focus is by the time they
# arrive, and another case's new window may have taken it by then. So the focus moves to the
# root window first: once our window has appeared, nothing hands the focus back to it.
unfocus_window() {
    find_window
    if [[ -z $root_window ]]; then
        root_window=$(xwininfo -root | awk '/Window id:/ {print $4}')
        [[ -n $root_window ]] || fail "cannot find the root window of DISPLAY=$DISPLAY"
    fi
    local deadline=$((SECONDS + WAIT_SECONDS))
    xdotool windowfocus "$root_window" 2>/dev/null
    while [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$window_id" ]]; do
        ((SECONDS < deadline)) || fail "the program's window keeps the input focus"
        sleep 0.2
        xdotool windowfocus "$root_window" 2>/dev/null
    done
}

send_keys() {
    unfocus_window
    xdotool key --window "$window_id" "$@" || fail "xdotool could not send: $*"
}

# Only the press of a key that ends the program: its release would go to a window that may
# already be gone.
send_quit_key() {
    unfocus_window
    xdotool keydown --window "$window_id" "$1" || fail "xdotool could not send $1"
}

readonly LATENCY_RE='^# info: bass latency: [0-9]+ms$'

wait_until_playing() { wait_for_line stdout.txt "$LATENCY_RE" "the latency line"; }

# --- the cases -------------------------------------------------------------------------------

# A run tree with the generated data, on a screen of the window's size, playing.
start_playing_show() {
    prepare_app built
    use_window_sized_display
    start_program
    wait_until_playing
}

case_startup_logs_and_keys() {
    start_playing_show

    [[ ! -e $launch/stdout.txt && ! -e $launch/stderr.txt ]] ||
        fail "log files were written to the folder the program was started from"
    [[ $(head -n 1 -- "$app/stdout.txt") == "cwd: $app" ]] ||
        fail "stdout.txt should start with 'cwd: $app'"
    local streaming
    streaming="^$(re_literal "# bass streaming file \"$music\" [size: ")[0-9]+"
    streaming+="$(re_literal " bytes]# [length: 2m51s]")\$"
    expect_in_order stdout.txt \
        '^# glinfo: Vendor:   .+$' \
        '^#         Renderer: .+$' \
        '^#         Version:  .+$' \
        '^# bass buffering [0-9]+ms$' \
        "$streaming" \
        "$LATENCY_RE"

    # Start-up may have warned on stderr.txt; only what the keys add is judged. Upper-case M and L
    # come before Home, so once Home has been answered they have been handled too.
    local warnings
    warnings=$(line_count stderr.txt)
    send_keys m m l M L Home
    wait_for_line stdout.txt '^fft-window off$' "'fft-window off' (the answer to Home)"
    expect_lines_after stderr.txt "$warnings" mute unmute limited

    send_quit_key q
    wait_for_exit
    expect_status 0
    expect_lines_after stderr.txt "$warnings" mute unmute limited
}

# quit_by_<key>: that key alone ends a fresh run.
case_quit_by() {
    local key=$1
    start_playing_show
    send_quit_key "$key"
    wait_for_exit
    expect_status 0
    ! grep -q 'out of demo' "$app/stderr.txt" || fail "the show ran to its end instead of quitting on $key"
}

# A file that is not Ogg Vorbis is reported, and the show goes on without music; only a key ends
# it then.
case_not_ogg_music() {
    prepare_app not_ogg
    use_window_sized_display
    start_program
    local unrecognised="^$(re_literal "# bass didn't recognize the filetype: \"$music\"")\$"
    wait_for_line stderr.txt "$unrecognised" "the unrecognised-file line"
    expect_in_order stderr.txt \
        "^$(re_literal "# ERRR: whoops, bass failed . Errorcode: 41 BASS_ERROR_FILEFORM")\$" \
        "$unrecognised"
    # A deliberate pause: ending soon after the report is the fault looked for here.
    sleep 3
    if ! program_running; then
        reap_program
        fail "the program ended (exit status $program_status) after reporting the file"
    fi
    send_quit_key q
    wait_for_exit
    expect_status 0
}

# Start-up failures, once the run tree and display are set up: the program, with NAME=VALUE
# settings for its environment, reports the lines given (regular expressions, in this order) on
# stderr.txt and ends with STATUS.
#   expect_failure STATUS [NAME=VALUE...] -- LINE_RE...
expect_failure() {
    local status=$1
    shift
    local -a env_args=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        env_args+=("$1")
        shift
    done
    shift
    start_program "${env_args[@]}"
    wait_for_line stderr.txt "${!#}" "the failure report"
    expect_in_order stderr.txt "$@"
    wait_for_exit
    expect_status "$status"
}

case_missing_music() {
    prepare_app missing
    use_window_sized_display
    expect_failure 1 -- "^$(re_literal "## ERRR: can't read music file \"$music\"")\$"
}

case_no_display() {
    prepare_app built
    # No X server and no other video system to stand in for one: the window cannot exist.
    unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    expect_failure 1 -- \
        "^$(re_literal "RegisterClass() failed: Cannot register window class.")\$" \
        '^##        .+$'
}

# A missing sound device is reported, after which the program ends without an error status.
case_no_audio_device() {
    prepare_app built
    use_window_sized_display
    expect_failure 0 SDL_AUDIODRIVER=nosuchdriver -- \
        "^$(re_literal "## ERRR: bass: Error(3): Can't initialize device")\$" \
        '^##        .+$'
}

# A screen that has no mode of the window's size.
case_display_mode() {
    local screen=1024x768
    [[ $screen != "${WIDTH}x${HEIGHT}" ]] || screen=800x600
    prepare_app built
    start_xvfb "$screen"
    expect_failure 1 -- "^$(re_literal "failed creating window, exiting")\$"
}

# The resident memory of the running program, in kB.
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }

# Waits until every scene has been loaded and the loading picture has faded (LOAD_SETTLE_SECONDS
# after the last scene's loading line), then prints the program's resident memory in kB.
resident_after_loading() {
    local scenes=$1 deadline=$((SECONDS + 180)) loaded
    while :; do
        loaded=$(grep -c '^loading "' "$app/stdout.txt" 2>/dev/null || true)
        ((${loaded:-0} >= scenes)) && break
        program_running || fail "the program ended while loading its scenes"
        ((SECONDS < deadline)) || fail "the $scenes scenes were not loaded after 180 s"
        sleep 0.5
    done
    sleep "$LOAD_SETTLE_SECONDS"
    program_running || fail "the program ended right after loading"
    resident_kb
}

# The whole show with its own scenes, three times in a row from the same run tree: each run plays to
# the end mark and exits 0, neither log holds an error, a failed assertion, a look-at warning or a
# driver performance warning, and the memory after loading does not grow from run to run.
case_full_show() {
    prepare_app built
    use_window_sized_display
    local scenes run first_kb=0 kb
    scenes=$(find "$app/bin" -maxdepth 1 -type f -iname 'render*.so' | wc -l)
    ((scenes == 5)) || fail "expected the show's five scene plug-ins in bin/, found $scenes"
    for run in 1 2 3; do
        # The program writes its logs afresh; removing them first keeps the waits below from
        # reading the previous run's lines.
        rm -f -- "$app/stdout.txt" "$app/stderr.txt"
        start_program
        wait_until_playing
        kb=$(resident_after_loading "$scenes")
        log "run $run: ${kb} kB resident after loading"
        ((run == 1)) && first_kb=$kb
        log "run $run: playing the whole track"
        wait_for_exit "$SHOW_SECONDS"
        expect_status 0
        [[ $(tail -n 1 -- "$app/stderr.txt") == "out of demo..." ]] ||
            fail "run $run: the last line of stderr.txt should be 'out of demo...'"
        local bad
        bad=$(grep -hE '^## ERRR|^## ASSERT FAILED|^# warn: lookat|performance-warning' \
            "$app/stdout.txt" "$app/stderr.txt" | head -n 5 || true)
        [[ -z $bad ]] || fail "run $run: the logs report problems:"$'\n'"$bad"
    done
    local growth=$((kb - first_kb))
    ((growth < RESIDENT_GROWTH_KB)) ||
        fail "resident memory after loading grew by ${growth} kB from the first run to the third"
}

# Writes the sync sheet of the layer case: flat_a red on layer 1 for the whole show; flat_b green,
# over it on layer 2 from bar 3 and off again from bar 5.
write_layer_sheet() {
    local sheet=$1 scene r g b
    {
        echo "; flat_a draws red throughout; flat_b draws green over it during bars 3 and 4."
        echo "track flat_a#layer"
        echo "    1:1:0  1  step"
        echo "track flat_b#layer"
        echo "    1:1:0  0  step"
        echo "    3:1:0  2  step"
        echo "    5:1:0  0  step"
        while read -r scene r g b; do
            printf 'track %s#r\n    1:1:0  %s  step\n' "$scene" "$r"
            printf 'track %s#g\n    1:1:0  %s  step\n' "$scene" "$g"
            printf 'track %s#b\n    1:1:0  %s  step\n' "$scene" "$b"
        done <<<$'flat_a 1 0 0\nflat_b 0 1 0'
    } >"$sheet"
}

# Plug-ins found by a case-insensitive pattern, loaded from copies in the cache, two of them
# broken; the scenes draw by their layer tracks, a higher layer over a lower one.
case_plugins_draw_layers() {
    prepare_app built
    remove_scene_plugins
    local -a plugins=(RenderFlatA.so RenderFlatB.so renderBroken.so RenderNoCreate.so)
    add_test_plugins "${plugins[@]}"
    # The cache holds a copy from an earlier run, which start-up must clear away.
    mkdir -p -- "$app/bin/dll_cache"
    echo "stale copy of a plug-in" >"$app/bin/dll_cache/old.so"

    write_layer_sheet "$work/layers.sheet"
    use_sync_sheet "$work/layers.sheet"
    # Bar 3 starts at 3428.6 ms and bar 5 at 6857.1 ms.
    expect_track 'flat_a#layer' 0=1 3500=1 7000=1
    expect_track 'flat_b#layer' 0=0 3400=0 3450=2 6850=2 6870=0 20000=0
    expect_track 'flat_b#g' 0=1 5000=1

    use_private_screen
    start_program
    wait_for_line stdout.txt "^$(re_literal 'loading "flat_b"...')\$" "flat_b's loading line"
    # Red until bar 3, green while flat_b's layer is above flat_a's, red again once it is 0.
    expect_colours 2 red green red

    expect_in_order stdout.txt \
        '^# ROCKET reading from ' \
        "^$(re_literal 'loading "flat_a"...')\$" \
        "^$(re_literal 'loading "flat_b"...')\$"
    (($(grep -c '^loading ' "$app/stdout.txt") == 2)) || fail "stdout.txt should name exactly the two scenes loaded"

    local cache="$app/bin/dll_cache"
    expect_block stderr.txt \
        "^$(re_literal "## ERRR: code module-load failed: \"$cache/renderBroken.so\"")\$" \
        '^##        .+$' \
        '^##        .+$'
    # Loading goes in ascending case-insensitive name order: the text file before RenderNoCreate.
    expect_in_order stderr.txt \
        "^$(re_literal "## ERRR: code module-load failed: \"$cache/renderBroken.so\"")\$" \
        "^$(re_literal "## ERRR: code module-load failed: \"$cache/RenderNoCreate.so\"").*CreateScene"
    ! grep -q 'RenderFlat' "$app/stderr.txt" || fail "stderr.txt reports a fault with a working plug-in"

    [[ ! -e $cache/old.so ]] || fail "the stale bin/dll_cache/old.so is still there"
    local name
    for name in "${plugins[@]}"; do
        cmp -s -- "$app/bin/$name" "$cache/$name" || fail "bin/dll_cache/ holds no copy of $name"
    done

    send_quit_key q
    wait_for_exit
    expect_status 0
    ! grep -q 'out of demo' "$app/stderr.txt" || fail "the show ran to its end instead of quitting on q"
}

# Without plug-ins the show warns and goes on with black frames until a key ends it.
case_no_plugins_black_show() {
    prepare_app built
    remove_scene_plugins
    # A working scene library by a name outside the pattern is no plug-in.
    add_test_plugins RenderFlatA.so
    local decoy
    for decoy in FlatA.so RenderFlatA.so.off; do
        cp -- "$app/bin/RenderFlatA.so" "$app/bin/$decoy" || fail "cannot copy the plug-in to $decoy"
    done
    rm -f -- "$app/bin/RenderFlatA.so"

    use_private_screen
    start_program
    local warning="## WARN: didn't find any dlls in \"$app/bin/render*.so\""
    # The second line is awaited: the first may be in the file before it.
    wait_for_line stderr.txt "^$(re_literal "# cwd: $app")\$" "the working folder after the plug-in warning"
    expect_block stderr.txt "^$(re_literal "$warning")\$" "^$(re_literal "# cwd: $app")\$"
    # About three seconds of black, after the loading screen has faded.
    expect_colours 10 black
    ! grep -q '^loading ' "$app/stdout.txt" || fail "stdout.txt names a scene loaded"

    send_quit_key Escape
    wait_for_exit
    expect_status 0
}

for tool in xdotool xwininfo xprop Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (Debian: xdotool, x11-utils, xvfb)"
done
[[ -x $RUN_DIR/bin/ferrolux && -f $RUN_DIR/data/music/$MUSIC_NAME ]] ||
    fail "no run tree in $RUN_DIR: build it first (cmake --build)"

case $CASE in
quit_by_*) case_quit_by "${CASE#quit_by_}" ;;
startup_logs_and_keys | not_ogg_music | missing_music | no_display | no_audio_device | display_mode | \
    full_show | plugins_draw_layers | no_plugins_black_show)
    "case_$CASE"
    ;;
*)
    echo "unknown case '$CASE'" >&2
    exit 2
    ;;
esac
log "passed"
