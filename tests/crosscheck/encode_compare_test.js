// The encode comparison must not pass by accident: frames compare in sequence,
// so an extra, missing or misplaced frame on either side fails it.
//
// usage: node encode_compare_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { compareFrames } = require("./encode_compare");

const frame = (...fields) => {
  const payload = Buffer.from(fields.map((f) => `${f}\0`).join(""), "utf8");
  const length = Buffer.alloc(4);
  length.writeUInt32BE(payload.length);
  return Buffer.concat([length, payload]).toString("hex");
};

const names = ["start api", "positions", "market data cancel"];
const start = frame(71, 2, 1, "");
const positions = frame(61, 1);
const cancelOurs = frame(2, 2, 5);
const cancelTheirs = frame(2, 1, 5);
const ours = [["start api", start], ["positions", positions], ["market data cancel", cancelOurs]];
const theirs = [start, positions, cancelTheirs];

test("identical sequences pass, the documented difference reported", () => {
  const r = compareFrames(names, ours, theirs);
  assert.ok(r.ok, r.lines.join("\n"));
  assert.match(r.lines.join("\n"), /known difference in market data cancel/);
});

const doctored = [
  ["an extra frame of ours", [...ours, ["positions", positions]], theirs],
  ["a frame of ours missing", ours.slice(0, 2), theirs],
  ["an extra frame of theirs", ours, [...theirs, positions]],
  ["our frames out of order", [ours[1], ours[0], ours[2]], theirs],
  ["a field changed", [ours[0], ["positions", frame(61, 2)], ours[2]], theirs],
  ["the documented field with another value", [ours[0], ours[1], ["market data cancel", frame(2, 3, 5)]], theirs],
  ["two of ours under one name", [ours[0], ["positions", positions + positions], ours[2]], theirs],
];

for (const [name, a, b] of doctored) {
  test(`fails on ${name}`, () => {
    const r = compareFrames(names, a, b);
    assert.ok(!r.ok, `${name} passed:\n${r.lines.join("\n")}`);
    assert.match(r.lines.join("\n"), /MISMATCH/);
  });
}
