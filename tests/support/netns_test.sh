# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced first by the namespace tests: the fixture, the emulators, the namespace pair and the
# groups of devices, in the order they need each other.
# shellcheck source-path=SCRIPTDIR
support=$(dirname "${BASH_SOURCE[0]}")
. "$support/fixture.sh"
. "$support/emulator.sh"
. "$support/netns_pair.sh"
. "$support/device_group.sh"
