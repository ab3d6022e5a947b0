/*
 * Process entry point: hands control to run_agent and returns its status.
 */
#include "agent/runtime/agent_main.hpp"

int main() { return runtime::run_agent(); }
