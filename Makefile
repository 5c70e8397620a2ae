# The two commands of the README: `make run` and `make test`.
# BUILD and RUNDIR are emptied by clean and run: set on the command line only, never taken
# from the environment.
BUILD = build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
RUNDIR = run
ARGS =

.PHONY: all build programs test run clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# the programs only, not the tests
programs: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target programs

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# start parameters of the main program through ARGS, e.g. make run ARGS="DC DR=8"
run: programs
	@mkdir -p $(RUNDIR)
	./scripts/run.sh $(BUILD) $(RUNDIR) $(ARGS)

clean:
	rm -rf $(BUILD)
