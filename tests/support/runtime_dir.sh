# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests that start Qt programs or Wine.

# use_private_runtime_dir DIR: DIR/runtime, mode 0700, as XDG_RUNTIME_DIR, where a program looks
# for its per-user runtime files; without one, Qt warns on every start and falls back to /tmp.
use_private_runtime_dir() {
    mkdir -m 700 "$1/runtime" && export XDG_RUNTIME_DIR=$1/runtime
}
