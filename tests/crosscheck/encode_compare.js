// Compares the frames our encoders make with the frames @stoqey/ib sent, in
// sequence: a frame missing, extra or out of place on either side is a mismatch.
// Differences documented in KNOWN_DIFFERENCES are reported but allowed.
"use strict";

const KNOWN_DIFFERENCES = {
  "market data cancel": [{ field: 1, ours: "2", stoqey: "1" }],
};

const fieldsOf = (hex) => Buffer.from(hex, "hex").subarray(4).toString("utf8").split("\0").slice(0, -1);
const readable = (hex) => (hex === undefined ? "(no frame)" : JSON.stringify(fieldsOf(hex)));

// True when the two frames differ in the known fields only, with the known values.
function onlyKnownDifferences(name, ours, theirs) {
  const known = KNOWN_DIFFERENCES[name];
  if (!known || ours === undefined || theirs === undefined) return false;
  const a = fieldsOf(ours);
  const b = fieldsOf(theirs);
  if (a.length !== b.length) return false;
  return a.every((field, i) => field === b[i] || known.some((k) => k.field === i && k.ours === field && k.stoqey === b[i]));
}

// names: the plan's request names in order; ours: [[name, hex], ...] in the
// order our encoder made them; stoqey: [hex, ...] in the order they arrived.
function compareFrames(names, ours, stoqey) {
  const lines = [];
  let mismatches = 0;
  let known = 0;
  const count = Math.max(names.length, ours.length, stoqey.length);
  for (let i = 0; i < count; ++i) {
    const name = names[i] ?? `extra frame ${i}`;
    const [ourName, ourFrame] = ours[i] ?? [undefined, undefined];
    const theirFrame = stoqey[i];
    if (ourName !== undefined && ourName !== name) {
      mismatches += 1;
      lines.push(`MISMATCH at ${i}: ours is "${ourName}", the plan's is "${name}"`);
      continue;
    }
    if (ourFrame !== undefined && ourFrame === theirFrame) continue;
    if (onlyKnownDifferences(name, ourFrame, theirFrame)) {
      known += 1;
      lines.push(`known difference in ${name}: ${readable(ourFrame)} vs ${readable(theirFrame)}`);
      continue;
    }
    mismatches += 1;
    lines.push(`MISMATCH ${name}\n  ours:   ${readable(ourFrame)}\n  stoqey: ${readable(theirFrame)}`);
  }
  lines.push(`${count - mismatches - known} of ${count} frames encode identically, ` +
             `${known} differ only as documented, ${mismatches} differ`);
  return { ok: mismatches === 0, lines };
}

module.exports = { compareFrames };
