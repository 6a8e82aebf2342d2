# Makefile: one Quorvil executable tuned for the machine that builds it, with
# nothing but make and a C++20 compiler (no CMake, no test libraries). It is
# what OpenBench workers run; CMakeLists.txt stays the build for development
# and tests.
#
#   make [EXE=path] [CXX=compiler] [-jN]   builds EXE (default: quorvil here)
#   make clean [EXE=path]                  removes EXE and the object files
#   make install [PREFIX=/usr/local] [DESTDIR=]
#                                          installs EXE in DESTDIR/PREFIX/bin
#                                          and the manual page quorvil.6 in
#                                          DESTDIR/PREFIX/share/man/man6
#   make print-sources                     the sources compiled, one per line
#   make print-flags                       the engine's own compiler flags and definitions
#   make SYZYGY=0 ...                      without the endgame tables, even
#                                          where libfathom is installed
#
# CXXFLAGS, CPPFLAGS, LDFLAGS and LDLIBS given to make are added to the
# engine's own flags; OBJDIR (default obj) is where the object files go.

# The Release flags of the CMake build: CMAKE_CXX_FLAGS_RELEASE (-O3 -DNDEBUG),
# add_compile_options (-Wall -Wextra) and CMAKE_CXX_STANDARD (-std=c++20).
# Keep them in step with CMakeLists.txt (a test compares them with the flags
# of a CMake Release build), with one difference on purpose:
# -march=native instead of the two fixed processor variants, since this
# build plays on the machine that builds it. They are passed to the link too,
# where -flto=auto optimises the whole engine across its modules.
QUORVIL_FLAGS = -std=c++20 -O3 -DNDEBUG -Wall -Wextra -flto=auto -march=native

EXE ?= quorvil
OBJDIR ?= obj

# Syzygy endgame tables through Debian's libfathom (libfathom-dev), as in the
# CMake build: on where its header and library link, off otherwise (an
# OpenBench worker may not have it) or with SYZYGY=0.
SYZYGY ?= $(shell printf '\043include <tbprobe.h>\nint main() { return tb_init("") ? 0 : 1; }\n' | \
            $(CXX) -x c++ - -lfathom -o /dev/null >/dev/null 2>&1 && echo 1 || echo 0)
ifeq ($(SYZYGY),1)
QUORVIL_DEFINES = -DQUORVIL_SYZYGY
QUORVIL_LIBS = -lfathom
endif

# The engine's sources: every .cpp of the six module folders, the same glob
# as CMake's (which keeps frontend/main.cpp for the executables and the rest
# for the engine library); a test checks that the two lists agree.
ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
MODULES := base frontend position movegen eval search
SOURCES := $(sort $(patsubst $(ROOT)/%,%,$(foreach m,$(MODULES),$(wildcard $(ROOT)/$(m)/*.cpp))))
OBJECTS := $(patsubst %.cpp,$(OBJDIR)/%.o,$(SOURCES))
DEPENDS := $(OBJECTS:.o=.d)

COMPILE = $(CXX) $(QUORVIL_FLAGS) $(QUORVIL_DEFINES) $(CXXFLAGS) $(CPPFLAGS) -I$(ROOT)
LINK = $(CXX) $(QUORVIL_FLAGS) $(CXXFLAGS) $(LDFLAGS)

.PHONY: all clean install print-sources print-flags FORCE
.DELETE_ON_ERROR:

all: $(EXE)

$(EXE): $(OBJECTS) $(OBJDIR)/flags
	@mkdir -p $(@D)
	$(LINK) $(OBJECTS) -o $@ $(QUORVIL_LIBS) $(LDLIBS)

$(OBJDIR)/%.o: $(ROOT)/%.cpp $(OBJDIR)/flags
	@mkdir -p $(@D)
	$(COMPILE) -MMD -MP -c $< -o $@

# The compiler and flags of the last build: rewritten only when they change,
# so that a build with another CXX or other flags recompiles everything.
$(OBJDIR)/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(COMPILE) | $(LINK) $(QUORVIL_LIBS) $(LDLIBS)' | cmp -s - $@ || echo '$(COMPILE) | $(LINK) $(QUORVIL_LIBS) $(LDLIBS)' > $@

clean:
	rm -f $(EXE) $(OBJECTS) $(DEPENDS) $(OBJDIR)/flags
	@for d in $(sort $(dir $(OBJECTS))) $(OBJDIR)/; do rmdir "$$d" 2>/dev/null || true; done

# the usual variables of a package build: PREFIX where the files belong,
# DESTDIR a staging folder in front of it
PREFIX ?= /usr/local
DESTDIR ?=
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man

install: $(EXE)
	install -d $(DESTDIR)$(BINDIR) $(DESTDIR)$(MANDIR)/man6
	install -m 755 $(EXE) $(DESTDIR)$(BINDIR)/$(notdir $(EXE))
	install -m 644 $(ROOT)/quorvil.6 $(DESTDIR)$(MANDIR)/man6/quorvil.6

print-sources:
	@printf '%s\n' $(SOURCES)

print-flags:
	@echo $(QUORVIL_FLAGS) $(QUORVIL_DEFINES)

-include $(DEPENDS)
