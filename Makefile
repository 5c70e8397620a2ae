# The two commands of the README: `make run` and `make test`.
# BUILD and RUNDIR are emptied by clean and run: set on the command line only, never taken
# from the environment.
BUILD = build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
RUNDIR = run

.PHONY: all build test run clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@mkdir -p $(RUNDIR)
	./scripts/run.sh $(BUILD) $(RUNDIR)

clean:
	rm -rf $(BUILD)
