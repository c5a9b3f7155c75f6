#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Safe to run again and again; this is the one place that
# names packages.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang clang-format
  libclang-rt-14-dev
  # libraries
  qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev libqt5multimedia5-plugins
  libspdlog-dev libfmt-dev libltc-dev libmsgpack-cxx-dev libasio-dev
  # the player library's video decoding; the ffmpeg tool makes and probes the tests' clips,
  # ffmpegthumbnailer is the benchmark's yardstick
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg ffmpegthumbnailer
  # TurboJPEG: the benchmarks' floor for the stage picture's JPEG encoding
  libturbojpeg0-dev
  # remote calls between media servers
  libzmq3-dev cppzmq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # vireo-ctl's command line
  libcli11-dev
  # timecode inputs: MIDI through RtMidi over JACK (jackd2 and librtmidi-dev must come in
  # one command: jackd2 alone replaces what librtmidi-dev needs), audio through PulseAudio
  jackd2 libjack-jackd2-dev librtmidi-dev pulseaudio pulseaudio-utils
  # Qt translation tools: lrelease for the helper library's tests, Qt5LinguistTools for the
  # translations the layout library and the translator build
  qttools5-dev-tools qttools5-dev
  # a font for the names drawn on the stage picture
  fonts-dejavu-core
  # the main window's desktop-wide shortcuts: X11's RECORD extension and key symbols
  libxcb-record0-dev libxcb-keysyms1-dev
  # test tools; Xvfb gives the preview window a display (its test, the docs' screenshot), xwininfo
  # finds the window there, xdotool types the desktop-wide shortcuts
  socat xvfb x11-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
