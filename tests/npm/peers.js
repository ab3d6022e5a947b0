// Loads a test peer installed from this folder's package.json (or from NPM_PEERS),
// and fails with a clear message when the peers are not installed, so that a
// check needing them fails instead of passing or vanishing.
"use strict";
const path = require("path");

const root = process.env.NPM_PEERS || path.join(__dirname, "node_modules");

function peer(name) {
  try {
    return require(path.join(root, name));
  } catch (e) {
    if (e.code !== "MODULE_NOT_FOUND") throw e;
    process.stderr.write(`npm test peer ${name} is not installed under ${root}: ` +
                         "run scripts/install-deps.sh (npm ci in tests/npm)\n");
    process.exit(1);
  }
}

module.exports = { peer };
