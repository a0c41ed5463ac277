# The project's entry points. Each one installs what is missing, configures and builds first.
# One job a core, but no more than one for every 2 GB of memory: a heavy unit takes about that much.
JOBS ?= $(shell awk -v c=$$(nproc) '/^MemAvailable:/ { m = int($$2 / 2097152); if (m < 1) m = 1; print (m < c ? m : c) }' /proc/meminfo)
FUZZ_SECONDS ?= 30
RUN_TARGET ?= client
# One new player against the local peers inside the client: the lobby, one match with bots to its
# result, and back to the lobby. In the match the player runs along the walls of its room to the doors
# and through them, deflects balls between the runs and opens a chest. `make run RUN_TARGET=simulate
# ARGS="--players 1 --bots 15 --seed 1"` runs a headless match alone.
RUN_DOOR = until hud button BtnInteraction shown; interact 4 until interaction TeleportRoom completed; attack 1
RUN_SCRIPT ?= wait-phase Create; request create-character 1001 1002; wait-phase Main; request random-match; \
  wait-phase InGame 60; expect-log hud countdown 0; move up 6 $(RUN_DOOR); \
  move 290 4 $(RUN_DOOR); move 70 8 $(RUN_DOOR); move 160 8 $(RUN_DOOR); move 250 8 $(RUN_DOOR); \
  move 20 6 until hud button BtnInteractionItem shown; interact 4 until hud pickup; attack 2; \
  wait-phase InGameResult 300; tap BtnResultClose; wait-phase Main; quit
CLIENT_ARGS ?= --data $(shell mktemp -d) --step-timeout 60 --script "$(RUN_SCRIPT)"
# Each program's defaults are its own: the client's arguments go to the client only.
ARGS ?= $(if $(filter client,$(RUN_TARGET)),$(CLIENT_ARGS))
RUN_CLANG_TIDY ?= $(shell command -v run-clang-tidy-14 || command -v run-clang-tidy)

.PHONY: all deps build build-programs build-release test test-soak test-cross test-clang test-tsan bench run screenshots fuzz lint format format-check clean

all: test

deps:
	@bash scripts/install-deps

# Every program the README names, optimised.
PROGRAMS := client simulate devserver relayd relay_match lockstep_demo engine_demo game_server_main
build: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release --target $(PROGRAMS)

build/dev/build.ninja: | deps
	cmake --preset dev

test: deps
	cmake --preset dev >/dev/null
	JOBS=$(JOBS) bash scripts/build dev
	ctest --preset dev -j $(JOBS)

# The long runs, left out of `make test`: twenty matches between four clients over a jittery relay.
test-soak: deps
	cmake --preset dev >/dev/null
	JOBS=$(JOBS) bash scripts/build dev
	ctest --preset soak

# The match on 64-bit ARM under qemu: the golden matches compared with the table, and one relay
# match of an aarch64 peer against two native peers, every checksum compared.
test-cross: deps
	JOBS=$(JOBS) bash scripts/test-cross

# The golden matches from a clang -O3 build, compared with the table.
test-clang: deps
	JOBS=$(JOBS) bash scripts/test-clang

# The tests of the code with threads of its own (network engine, relay, servers) under ThreadSanitizer.
test-tsan: deps
	cmake --preset tsan >/dev/null
	JOBS=$(JOBS) bash scripts/build tsan --target threaded_tests
	ctest --preset tsan -j $(JOBS)

# The programs and the benchmarks, optimised: what CI checks of the release preset.
build-programs: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release --target $(PROGRAMS) benches

# The optimised build of everything, as the benchmarks and the demo use it.
build-release: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release

bench: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release
	@set -e; out=$$(mktemp -d); trap 'rm -rf "$$out"' EXIT; \
	for b in build/release/bin/bench/*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; \
	  "$$b" --benchmark_counters_tabular=true > "$$out/run" || { cat "$$out/run"; exit 1; }; cat "$$out/run"; \
	  grep -E '\(goal|content downloads' "$$out/run" | sed -e 's/^ *//' -e "s|^|$$(basename "$$b"): |" >> "$$out/goals" || true; \
	done; \
	echo; echo "== every figure beside its goal"; cat "$$out/goals" 2>/dev/null || true

run: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release --target $(RUN_TARGET)
	./build/release/apps/$(RUN_TARGET)/$(RUN_TARGET) $(ARGS)

# The README's pictures of the lobby and of a match (docs/lobby.png, docs/match.png), drawn offscreen by
# the release client through a match with bots.
screenshots: deps
	cmake --preset release >/dev/null
	JOBS=$(JOBS) bash scripts/build release --target client
	bash scripts/screenshots

fuzz: deps
	cmake --preset fuzz >/dev/null
	JOBS=$(JOBS) bash scripts/build fuzz --target fuzzers
	@set -e; for f in build/fuzz/bin/fuzz/*; do \
	  case "$$f" in *.corpus) continue;; esac; [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  corpus=$$(cat "$$f.corpus" 2>/dev/null || true); work=build/fuzz/corpus/$$(basename $$f); \
	  mkdir -p "$$work"; echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 "$$work" $$corpus; done

# clang-tidy with the checks of .clang-tidy, and clang's -Wshadow, on every source of the tree.
lint: deps
	cmake --preset lint >/dev/null
	$(RUN_CLANG_TIDY) -p build/lint -j $(JOBS) -quiet -extra-arg=-Wshadow \
	  '^$(CURDIR)/(platform|simulation|client|net|servers|apps|tools|tests|bench|fuzz)/' >build/lint/report.txt 2>&1 \
	  || { sed 's/\x1b\[[0-9;]*m//g' build/lint/report.txt | grep -E '(warning|error):' | sort -u; \
	       echo "lint: see build/lint/report.txt"; exit 1; }
	@echo "lint: clean"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The sources as .clang-format lays them out: the files changed since FORMAT_BASE (a commit), or every
# tracked source when it is not given. Prints the offending places and fails.
format-check:
	@if [ -n "$(FORMAT_BASE)" ]; then git diff --name-only --diff-filter=d "$(FORMAT_BASE)" -- '*.cpp' '*.h'; \
	 else git ls-files '*.cpp' '*.h'; fi | xargs -r -P 8 -n 50 clang-format --dry-run --Werror \
	 || { echo "format: run make format"; exit 1; }
	@echo "format: clean"

clean:
	rm -rf build
