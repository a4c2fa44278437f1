#!/usr/bin/env bash
# Spell checking in the real client against the loopback https chat service (pages/spelling),
# the context menu driven through XTest: a misspelt word's menu has "Add to dictionary" in
# place of WebKit's greyed Learn and Ignore items, and a Languages submenu with the installed
# dictionaries (hunspell's en_US, de_DE and fr), the locale's language checked. Checking German
# keeps both languages in the config directory; "Add to dictionary" keeps the word in the
# personal word list and teaches it to enchant's personal dictionaries, after which the checker
# accepts it, then and at the next start, where both languages are still checked. The client
# tells what its menu offers in the debug log.
set -u
fail() { echo "FAIL: $* (logs in $work)"; exit 1; }
. "$KESTU_E2E_DIR/tools/client_lib.sh"
begin_work
client_home
export KESTU_LOG=debug
x() { "$KESTU_E2E_XCLIENT" "$@"; }
for d in en_US de_DE fr; do
  [ -f "/usr/share/hunspell/$d.dic" ] || fail "the hunspell dictionary $d is not installed (scripts/setup.sh)"
done

"$KESTU_E2E_DIR/tools/make_certs.sh" . "Kestu e2e CA" || fail "could not make the certificates"
mkdir site && cp "$KESTU_E2E_DIR"/pages/spelling/* site/
serve_https site

kept=$XDG_CONFIG_HOME/com.quenfo.tovra
start_client() {
  rm -f report.json.*
  : >client.log
  KESTU_E2E_CA_FILE=$work/ca.pem LD_PRELOAD="$KESTU_E2E_TLS_TRUST" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$TOVRA_RELEASE_LOOPBACK" >>client.log 2>&1 &
  client=$!
  pids+=($client)
  until_ok "the window never showed: $(tail -5 client.log)" x wait Tovra 1
  until_ok "the page never reported its layout" test -f report.json.layout
  read -r tx ty < <(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["x"], d["y"])' report.json.layout)
}
menus() { grep -c 'spelling menu: ' client.log; }
# open_menu: right-clicks the misspelt word and puts what the menu offers in $menu.
open_menu() {
  local before
  before=$(menus)
  x click Tovra "$tx" "$ty" 3 || fail "could not right-click the text field"
  x menu || fail "no context menu on the text field"
  until_ok "the client told nothing of its menu: $(tail -3 client.log)" sh -c "[ \$(grep -c 'spelling menu: ' client.log) -gt $before ]"
  menu=$(grep 'spelling menu: ' client.log | tail -1)
  menu=${menu#*spelling menu: }
}
# languages: the Languages submenu as "[x] code name" lines.
languages() { echo "${menu#*Languages: }" | sed 's/, /\n/g'; }

# ---- first start: the locale's language, a misspelt word
start_client
open_menu
echo "the menu: $menu"
case $menu in *'"Add to dictionary" at '*) ;; *) fail "no \"Add to dictionary\" for the misspelt word: $menu" ;; esac
want="[x] en_US English (United States)
[ ] fr French
[ ] de_DE German (Germany)"
got=$(languages | grep -x -F -e '[x] en_US English (United States)' -e '[ ] fr French' -e '[ ] de_DE German (Germany)')
[ "$got" = "$want" ] || fail "the Languages submenu: $(languages)"
[ "$(languages | grep -c '^\[x\]')" = 1 ] || fail "more than the locale's language checked: $(languages)"
# Languages is the menu's last item; its submenu lists the dictionaries by name.
german=$(languages | grep -n ' de_DE ' | cut -d: -f1)
keys=(Up Right)
for _ in $(seq 2 "$german"); do keys+=(Down); done
x keys Tovra "${keys[@]}" Return || fail "could not choose German in the Languages submenu"
until_ok "checking German was not kept: $(cat "$kept/spelling-languages" 2>&1)" \
  sh -c "[ \"\$(cat '$kept/spelling-languages')\" = \"\$(printf 'en_US\nde_DE')\" ]"
x menu gone || fail "the context menu stayed after a language was chosen"

open_menu
languages | grep -q -x -F '[x] de_DE German (Germany)' || fail "German is not checked after choosing it: $(languages)"
case $menu in *'"Add to dictionary" at '*) ;; *) fail "\"Helo\" is no longer misspelt with German added: $menu" ;; esac
# The suggestions (of both languages now) come first; the first Down selects the first item.
suggestions=${menu%% suggestions*}
keys=()
for _ in $(seq 0 "$suggestions"); do keys+=(Down); done
x keys Tovra "${keys[@]}" Return || fail "could not choose \"Add to dictionary\""
until_ok "the word was not kept: $(cat "$kept/spelling-words" 2>&1)" sh -c "[ \"\$(cat '$kept/spelling-words')\" = Helo ]"
for d in en_US de_DE; do
  until_ok "the word did not reach enchant's $d dictionary" grep -qx Helo "$XDG_CONFIG_HOME/enchant/$d.dic"
done
x menu gone || fail "the context menu stayed after \"Add to dictionary\""
[ "$(x count Tovra)" = 1 ] || fail "the window is gone"

# The checker takes the word now: no misspelt word in the same place.
open_menu
case $menu in *'no misspelt word'*) ;; *) fail "\"Helo\" is still misspelt after it was added: $menu" ;; esac
x keys Tovra Escape || fail "could not close the menu"
x menu gone || fail "Escape left the menu open"
close_client "$client"

# ---- second start: both languages, and the word, are remembered
start_client
open_menu
[ "$(languages | grep '^\[x\]' | sort | tr '\n' '|')" = "[x] de_DE German (Germany)|[x] en_US English (United States)|" ] ||
  fail "the languages were not remembered: $(languages)"
case $menu in *'no misspelt word'*) ;; *) fail "\"Helo\" is misspelt again at the next start: $menu" ;; esac
x keys Tovra Escape || fail "could not close the menu"
close_client "$client"
cleanup
rm -rf "$work"
echo PASS
