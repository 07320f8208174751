# What the scripts share, sourced by them (not run): the project's version, the clang-tidy to
# use, and the compile database as clang-tidy can read it.

# The version in the top CMakeLists.txt's project() line.
staff_version() {
  sed -n 's/^project(staff_register VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt"
}

# Debian's clang-tidy, by its versioned name where that is the one installed.
staff_clang_tidy() {
  command -v clang-tidy-14 || command -v clang-tidy
}

# Writes to OUT_DIR/compile_commands.json the compile database of BUILD_DIR as clang-tidy can
# read it. clang knows no execution character set but UTF-8, so the GBK option is left out and
# the texts are seen as UTF-8, which no check looks at; the only things that notice are the
# static assertions in the texts headers (*_texts.h) that prove the texts were compiled to GBK.
# -Werror goes too, so that clang's own warnings are reported as findings like the rest
# instead of stopping the file.
staff_tidy_database() {
  sed -e 's/ -fexec-charset=GBK//g' -e 's/ -Werror//g' "$1/compile_commands.json" \
    > "$2/compile_commands.json"
}
