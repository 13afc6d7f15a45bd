# The environment Debian's emscripten wants here, sourced by the scripts that run it.
# Its JavaScript tools need Debian's node modules (acorn), which a node from elsewhere does not
# look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Its Python tools run on Debian's own Python, which they are packaged for, rather than on the
# first python3 of the PATH: a version manager's shim there costs half a second of CPU on every
# emcc and em++.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
