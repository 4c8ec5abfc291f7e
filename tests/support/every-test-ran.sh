# Sourced by the test runners that give a binary what it needs (a display, a keyring): prints the
# run's output and ends the runner. A failing run keeps its status; a skipped test fails the run,
# since there every test must really run, and so does a run where no test ran.
#   every_test_ran RUNNER STATUS LOG WHY-A-SKIP-FAILS
every_test_ran() {
    cat "$3"
    if [ "$2" -ne 0 ]; then
        exit "$2"
    fi
    if grep -q '^\[  SKIPPED \]' "$3"; then
        echo "$1: $4" >&2
        exit 1
    fi
    if ! grep -q '^\[  PASSED  \]' "$3"; then
        echo "$1: no test ran" >&2
        exit 1
    fi
    exit 0
}
