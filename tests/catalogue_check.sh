#!/usr/bin/env bash
# The catalogues against the code: every text the code marks with translatable() has a
# translation in each po/*.po, none is left there that the code no longer has, msgfmt finds
# nothing wrong (placeholders and line ends kept), and every translation is in characters GBK
# has, since the console and the pipes are GBK.
# Usage: tests/catalogue_check.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$src"
xgettext --language=C++ --from-code=UTF-8 --keyword=translatable --add-location=file \
  --package-name=staff-register -o "$work/staff-register.pot" export/*.h export/*.cc common/*/*.h
status=0
for po in po/*.po; do
  msgfmt --check -o /dev/null "$po" || { echo "$po: msgfmt finds it wrong"; status=1; }
  msgcmp "$po" "$work/staff-register.pot" || { echo "$po: texts of the code left untranslated"; status=1; }
  msgmerge --quiet --no-fuzzy-matching -o "$work/merged.po" "$po" "$work/staff-register.pot"
  stale=$(msgattrib --only-obsolete --no-wrap "$work/merged.po" | grep '^#~ msgid' || true)
  if [ -n "$stale" ]; then
    printf '%s: texts the code no longer has:\n%s\n' "$po" "$stale"
    status=1
  fi
  # msgfmt holds a translation to the placeholders of its English only where the entry is
  # marked python-brace-format (names in braces).
  unmarked=$(msggrep --msgid -E -e '[{][a-z]+[}]' "$po" | msgattrib --no-wrap |
    awk '/^#, .*python-brace-format/ { marked = 1 } /^msgid "[^"]/ { if (!marked) print; marked = 0 }')
  if [ -n "$unmarked" ]; then
    printf '%s: placeholders without "#, python-brace-format":\n%s\n' "$po" "$unmarked"
    status=1
  fi
  iconv -f UTF-8 -t GBK "$po" > /dev/null || { echo "$po: a character GBK does not have"; status=1; }
done
[ "$status" -eq 0 ] && echo "catalogues: every text translated, nothing stale, all in GBK"
exit "$status"
