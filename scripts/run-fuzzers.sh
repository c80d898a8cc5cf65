#!/usr/bin/env bash
# Runs every libFuzzer target for a while, each on its own corpus folder, and fails when any
# of them finds something. A finding of one target does not stop the others: every target
# runs, and the summary at the end names each finding with its first report line and the
# input that shows it.
set -uo pipefail
dir="${1:-build-fuzz}"
seconds="${2:-60}"

# Undefined behaviour is a finding like a crash: stop at the first report (the fuzzers are
# also built without recovery) so libFuzzer keeps the input.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# The largest input per target: file readers get room for files of a real size (a bank's
# statement or export, a language file, a backup of a small book); messages stay small.
max_len_of() {
    case "$1" in
        fuzz_csv_import|fuzz_qif|fuzz_language_file|fuzz_old_book) echo 131072 ;;
        fuzz_paypal_file|fuzz_mt940|fuzz_bank_directory|fuzz_bank_help|fuzz_restore|fuzz_backup) echo 65536 ;;
        fuzz_recordfile|fuzz_pdf_images) echo 65536 ;;
        fuzz_settings_file|fuzz_wine_registry|fuzz_fints_reply|fuzz_fints_segments|fuzz_fints_tan) echo 32768 ;;
        fuzz_paypal_nvp|fuzz_update_reply|fuzz_standing_order_journal) echo 8192 ;;
        fuzz_amounts) echo 64 ;;
        *) echo 16384 ;;
    esac
}

mkdir -p "$dir/logs" "$dir/artifacts"
findings=()
ran=0
for f in "$dir"/fuzz/*; do
    [ -x "$f" ] && [ -f "$f" ] || continue
    name=$(basename "$f")
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/$name"
    log="$dir/logs/$name.log"
    max_len=$(max_len_of "$name")
    echo "== $name ($seconds s, max_len $max_len)"
    args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len="$max_len"
          -artifact_prefix="$dir/artifacts/$name-" -print_final_stats=1)
    if [ -d "$seeds" ]; then
        "$f" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1
    else
        "$f" "${args[@]}" "$corpus" >"$log" 2>&1
    fi
    rc=$?
    ran=$((ran + 1))
    report=$(grep -m1 -E 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|==[0-9]+==ERROR' "$log")
    if [ "$rc" -ne 0 ] || [ -n "$report" ]; then
        artifact=$(grep -m1 -oE "Test unit written to [^ ]+" "$log" | sed 's/Test unit written to //')
        findings+=("$name (exit $rc): ${report:-see $log}${artifact:+ -- input $artifact}")
        echo "   FINDING: ${report:-exit $rc}"
    else
        grep -m1 -E '^stat::number_of_executed_units' "$log" | sed 's/^/   /'
    fi
done

echo
echo "== summary: $ran targets, ${#findings[@]} with findings (logs in $dir/logs)"
for finding in "${findings[@]}"; do
    echo "   $finding"
done
[ "$ran" -gt 0 ] && [ "${#findings[@]}" -eq 0 ]
