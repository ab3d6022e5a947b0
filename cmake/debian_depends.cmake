# Debian packages that hold the shared libraries the binaries load (found with ldd,
# then dpkg -S). The installed-agent test in tests/demo checks the agent against
# this list. tzdata is read at run time for the exchanges' time zones of bar dates.
set(AGENT_DEBIAN_DEPENDS
  "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), libssl3 (>= 3.0.0), libboost-json1.81.0, libfmt9, libdate-tz3, tzdata")
set(TOOLS_DEBIAN_DEPENDS
  "${AGENT_DEBIAN_DEPENDS}, libreadline8, libtinfo6")
