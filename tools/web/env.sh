# Environment for Debian's emscripten, for every web script. Source it from bash.
#
# The Node.js on these machines may not be Debian's: emscripten's JS optimizer then finds
# Debian's acorn only through NODE_PATH. Emscripten's own Python must be the system one.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
export EMSDK_PYTHON=/usr/bin/python3
# Debian's library cache is frozen: -sUSE_SDL=2 and friends cannot be used (they would
# download); the libraries come from tools/web/build-deps.sh instead.

# The emscripten version, as "3.1.6".
web_emscripten_version() {
    emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'
}
