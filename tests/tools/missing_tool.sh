#!/usr/bin/env bash
# Stands in for a test whose tool was not found when the tree was configured:
#   missing_tool.sh <test> <tool> <Debian package> [<what installs it>]
# In CI (CI=true) a missing tool is a failure; elsewhere the test is reported as skipped
# (exit 77, the tests' SKIP_RETURN_CODE), so that it shows in the summary instead of vanishing.
test=$1 tool=$2 package=$3 how=${4:-scripts/setup.sh}
message="$test needs $tool, which is missing: install the Debian package $package ($how installs it)"
if [ "${CI:-}" = true ]; then
  echo "FAIL: $message"
  exit 1
fi
echo "SKIP: $message"
exit 77
