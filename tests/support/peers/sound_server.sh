#!/bin/sh
# The multimedia tests' private sound server: PulseAudio with a null sink
# (44100 Hz stereo float) as its only and default sink, its own runtime,
# state and home folders under DIR, client autospawn off, and an ~/.asoundrc
# that points ALSA's default PCM (and so PortAudio's default device) at it.
#
#   sound_server.sh start DIR   returns once the server answers
#   sound_server.sh stop DIR    stops the server started in DIR
#
# The server goes with the process that ran "start" (ctest for the fixture,
# or the test program that started its own) even when that one is killed
# and never runs "stop": a watcher stops it then.
#
# The test programs take HOME, PULSE_SERVER, PULSE_CLIENTCONFIG and
# XDG_RUNTIME_DIR from DIR (see sound_environment.cpp).
set -eu
action=$1
dir=$2

export HOME="$dir/home"
export XDG_RUNTIME_DIR="$dir/runtime"
export PULSE_RUNTIME_PATH="$dir/runtime"
export PULSE_STATE_PATH="$dir/state"
export PULSE_CLIENTCONFIG="$dir/client.conf"
export PULSE_SERVER="unix:$dir/runtime/native"

case "$action" in
start)
    "$0" stop "$dir" || true
    rm -rf "$dir"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf 'autospawn = no\ndefault-server = %s\n' "$PULSE_SERVER" > "$PULSE_CLIENTCONFIG"
    printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
    # -D returns when the daemon is ready; -n loads no default script.
    # No D-Bus: a display in the environment would let it autolaunch a session bus.
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" pulseaudio -D -n --use-pid-file=yes --exit-idle-time=-1 --system=no \
        --log-target="file:$dir/pulse.log" \
        -L "module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" \
        -L "module-null-sink sink_name=framory_null rate=44100 channels=2 format=float32le"
    # Answering can take a while on a loaded machine; a server that does not
    # answer within the deadline fails the start with what it logged.
    tries=0
    until pactl info > /dev/null 2> "$dir/pactl.err"; do
        tries=$((tries + 1))
        if [ $tries -ge 120 ]; then
            echo "the sound server in $dir does not answer within 60 s: $(cat "$dir/pactl.err")" >&2
            tail -n 20 "$dir/pulse.log" >&2
            exit 1
        fi
        sleep 0.5
    done
    # The null sink sleeps in blocks of up to 2 s while no client asks for
    # less, which would hold a new stream back that long; a sound card never
    # does. A steady low-latency listener keeps the sink's period short.
    parec --raw --latency-msec=10 --device=framory_null.monitor > /dev/null 2>&1 &
    echo $! > "$dir/runtime/listener.pid"
    # A process group of its own, so that "stop" ends the watcher and its tail.
    setsid sh -c 'tail --pid="$1" -f /dev/null; exec sh "$2" stop "$3"' watcher "$PPID" "$0" "$dir" \
        < /dev/null > /dev/null 2>&1 &
    echo $! > "$dir/runtime/watcher.pid"
    ;;
stop)
    if [ -f "$dir/runtime/watcher.pid" ]; then
        watcher=$(cat "$dir/runtime/watcher.pid")
        rm -f "$dir/runtime/watcher.pid"
        # Unless the watcher itself runs this stop.
        [ "$watcher" = "$$" ] || kill -- "-$watcher" 2> /dev/null || true
    fi
    if [ -f "$dir/runtime/listener.pid" ]; then
        kill "$(cat "$dir/runtime/listener.pid")" 2> /dev/null || true
        rm -f "$dir/runtime/listener.pid"
    fi
    [ -f "$dir/runtime/pid" ] || exit 0
    pid=$(cat "$dir/runtime/pid")
    kill "$pid" 2> /dev/null || true
    # Wait for it to go, so a new start never meets the old socket.
    i=0
    while kill -0 "$pid" 2> /dev/null && [ $i -lt 200 ]; do
        i=$((i + 1))
        sleep 0.05
    done
    rm -f "$dir/runtime/pid"
    ;;
esac
