#!/usr/bin/env bash
# cmake --install into scratch folders (DESTDIR): the layout under two prefixes, the installed
# files against the built ones, and what it must never do under the driver's install root
# (replace a companion program that stands there, or touch a model's data files).
#   install_layout_test.sh BUILD-DIR SCRATCH INSTALL-ROOT SAMPLES-DIR MAN-DIR \
#                          CVSETTOOL LABELSIZER MEDIAREG HELPER COMPLETION-SCRIPT
source "$(dirname "$0")/lib.sh"
build=$1 scratch=$2 root=$3 samples=$4 mandir=$5
settool=$6 labelsizer=$7 mediareg=$8 helper=$9 completion=${10}
root_rel=${root#/}

install_into() {  # DESTDIR PREFIX
    DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$1.log" 2>&1 ||
        { cat "$1.log" >&2; fail "cmake --install into $1 failed"; }
}

# The installed files are the built ones, whatever the prefix.
check_contents() {  # DESTDIR PREFIX-RELATIVE
    local dest=$1 prefix=$2 tool model page
    for model in "${models[@]}"; do
        cmp -s "$settool" "$dest/$prefix/bin/cvsettool_$model" || fail "cvsettool_$model is not the built cvsettool"
        cmp -s "$labelsizer" "$dest/$prefix/bin/labelsizer_$model" || fail "labelsizer_$model is not the built labelsizer"
    done
    cmp -s "$mediareg" "$dest/$prefix/libexec/$package/mediareg" || fail "libexec mediareg is not the built stand-in"
    cmp -s "$helper" "$dest/$prefix/libexec/$package/cvsettool-complete" || fail "completion helper differs"
    cmp -s "$completion" "$dest/$prefix/share/bash-completion/completions/$package" || fail "completion script differs"
    for page in cvsettool labelsizer; do
        gzip -dc "$dest/$prefix/share/man/man1/$page.1.gz" | cmp -s - "$mandir/$page.1" ||
            fail "$page.1.gz does not hold man/$page.1"
    done
    diff -r "$samples" "$dest/$prefix/share/doc/$package/examples" >&2 || fail "examples differ from samples/"
}

# 1. Over a driver installation: kx230 has its own companion program and data files, kx150 a
# link where the companion would go. Prefix /usr/local.
dest=$scratch/layout-local
rm -rf "$dest" "$scratch/layout-usr"
mkdir -p "$dest/$root_rel/kx230/lpd" "$dest/$root_rel/kx230/inf" "$dest/$root_rel/kx150/lpd"
printf '#!/bin/sh\n# the print system'\''s own companion program\n' >"$scratch/companion"
cp "$scratch/companion" "$dest/$root_rel/kx230/lpd/mediareg"
chmod 755 "$dest/$root_rel/kx230/lpd/mediareg"
ln -s /nonexistent/mediareg "$dest/$root_rel/kx150/lpd/mediareg"
data_files=(cvkx230func cvkx230rc paperinfkx230 ImagingArea)
for file in "${data_files[@]}"; do
    printf 'the driver'\''s %s\n' "$file" >"$dest/$root_rel/kx230/inf/$file"
    chmod 644 "$dest/$root_rel/kx230/inf/$file"
done

install_into "$dest" /usr/local

{
    expected_prefix_listing usr/local "$samples"
    for model in "${models[@]}"; do
        case $model in
            kx150) echo "l 777 $root_rel/kx150/lpd/mediareg -> /nonexistent/mediareg" ;;
            *) echo "f 755 $root_rel/$model/lpd/mediareg" ;;
        esac
    done
    for file in "${data_files[@]}"; do echo "f 644 $root_rel/kx230/inf/$file"; done
} | sort >"$scratch/expected-local"
listing "$dest" >"$scratch/actual-local"
check_same "layout under /usr/local" "$scratch/expected-local" "$scratch/actual-local"
check_contents "$dest" usr/local

cmp -s "$scratch/companion" "$dest/$root_rel/kx230/lpd/mediareg" || fail "kx230's own companion program was replaced"
for file in "${data_files[@]}"; do
    check_text "kx230's $file" "the driver's $file" "$dest/$root_rel/kx230/inf/$file"
done
for model in "${models[@]}"; do
    [[ $model == kx230 || $model == kx150 ]] && continue
    cmp -s "$mediareg" "$dest/$root_rel/$model/lpd/mediareg" || fail "$model: stand-in not placed"
done

# 2. Installing again changes nothing: a stand-in that somebody has changed since stays too.
printf 'changed by hand\n' >"$dest/$root_rel/kx130/lpd/mediareg"
install_into "$dest" /usr/local
listing "$dest" >"$scratch/actual-again"
check_same "layout after a second install" "$scratch/expected-local" "$scratch/actual-again"
check_text "kx130's changed stand-in" "changed by hand" "$dest/$root_rel/kx130/lpd/mediareg"
cmp -s "$scratch/companion" "$dest/$root_rel/kx230/lpd/mediareg" ||
    fail "kx230's own companion program was replaced by a second install"

# 3. Another prefix, no driver files: the stand-in goes into every model's lpd/ folder, and
# nothing else appears under the install root.
dest=$scratch/layout-usr
install_into "$dest" /usr
{
    expected_prefix_listing usr "$samples"
    for model in "${models[@]}"; do echo "f 755 $root_rel/$model/lpd/mediareg"; done
} | sort >"$scratch/expected-usr"
listing "$dest" >"$scratch/actual-usr"
check_same "layout under /usr" "$scratch/expected-usr" "$scratch/actual-usr"
check_contents "$dest" usr

finish
