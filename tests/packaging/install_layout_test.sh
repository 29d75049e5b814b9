#!/usr/bin/env bash
# cmake --install into scratch folders (DESTDIR): the layout under two prefixes, the installed
# files against the built ones, and what it must never do under the driver's install root
# (replace a companion program that stands there, or touch a model's data files).
#   install_layout_test.sh BUILD-DIR SCRATCH INSTALL-ROOT SAMPLES-DIR MAN-DIR \
#                          CVSETTOOL LABELSIZER MEDIAREG HELPER COMPLETION-SCRIPT DEBIAN-DIR
source "$(dirname "$0")/lib.sh"
build=$1 scratch=$2 root=$3 samples=$4 mandir=$5
settool=$6 labelsizer=$7 mediareg=$8 helper=$9 completion=${10} debian=${11}
root_rel=${root#/}

install_into() {  # DESTDIR PREFIX
    DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$1.log" 2>&1 ||
        { cat "$1.log" >&2; fail "cmake --install into $1 failed"; }
}

# The installed files are the built ones, whatever the prefix.
check_contents() {  # DESTDIR PREFIX-RELATIVE
    local dest=$1 prefix=$2 tool model page
    cmp -s "$settool" "$dest/$prefix/libexec/$package/cvsettool" || fail "libexec cvsettool is not the built one"
    cmp -s "$labelsizer" "$dest/$prefix/libexec/$package/labelsizer" || fail "libexec labelsizer is not the built one"
    cmp -s "$mediareg" "$dest/$prefix/libexec/$package/mediareg" || fail "libexec mediareg is not the built one"
    cmp -s "$helper" "$dest/$prefix/libexec/$package/cvsettool-complete" || fail "completion helper differs"
    cmp -s "$completion" "$dest/$prefix/share/bash-completion/completions/$package" || fail "completion script differs"
    for page in cvsettool labelsizer; do
        gzip -dc "$dest/$prefix/share/man/man1/$page.1.gz" | cmp -s - "$mandir/$page.1" ||
            fail "$page.1.gz does not hold man/$page.1"
    done
    gzip -dc "$dest/$prefix/share/man/man8/mediareg.8.gz" | cmp -s - "$mandir/mediareg.8" ||
        fail "mediareg.8.gz does not hold man/mediareg.8"
    diff -r "$samples" "$dest/$prefix/share/doc/$package/examples" >&2 || fail "examples differ from samples/"
    cmp -s "$debian/copyright" "$dest/$prefix/share/doc/$package/copyright" || fail "copyright differs"
    gzip -dc "$dest/$prefix/share/doc/$package/changelog.gz" | cmp -s - "$debian/changelog" ||
        fail "changelog.gz does not hold the changelog"
}

# Each tool started through a model's link knows its model from the link's name (started under
# its own name, without a model token, it refuses to work). With no argument it prints its usage
# without reading any file.
check_program_names() {  # DESTDIR PREFIX-RELATIVE
    local dest=$1 prefix=$2 model tool out status
    for model in "${models[@]}"; do
        out=$("$dest/$prefix/bin/cvsettool_$model" 2>&1)
        status=$?
        check_eq "cvsettool_$model status" 0 "$status"
        check_eq "cvsettool_$model usage" \
            "$(printf 'Usage:\n%s -P [printer name] <[option command] [setting]>...' "$dest/$prefix/bin/cvsettool_$model")" \
            "$out"
        out=$("$dest/$prefix/bin/labelsizer_$model" 2>&1)
        status=$?
        check_eq "labelsizer_$model status" 0 "$status"
        [[ $out == *"Usage: labelsizer_xxxx -P"* && $out != *invalid* ]] ||
            fail "labelsizer_$model did not print its usage: $out"
    done
    for tool in cvsettool labelsizer; do
        out=$("$dest/$prefix/libexec/$package/$tool" 2>&1)
        check_eq "$tool run under its own name" "$dest/$prefix/libexec/$package/$tool is invalid." "$out"
    done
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
check_program_names "$dest" usr/local

cmp -s "$scratch/companion" "$dest/$root_rel/kx230/lpd/mediareg" || fail "kx230's own companion program was replaced"
for file in "${data_files[@]}"; do
    check_text "kx230's $file" "the driver's $file" "$dest/$root_rel/kx230/inf/$file"
done
for model in "${models[@]}"; do
    [[ $model == kx230 || $model == kx150 ]] && continue
    cmp -s "$mediareg" "$dest/$root_rel/$model/lpd/mediareg" || fail "$model: mediareg not placed"
done

# 2. Installing again changes nothing: a copy that somebody has changed since stays too.
printf 'changed by hand\n' >"$dest/$root_rel/kx130/lpd/mediareg"
install_into "$dest" /usr/local
listing "$dest" >"$scratch/actual-again"
check_same "layout after a second install" "$scratch/expected-local" "$scratch/actual-again"
check_text "kx130's changed copy" "changed by hand" "$dest/$root_rel/kx130/lpd/mediareg"
cmp -s "$scratch/companion" "$dest/$root_rel/kx230/lpd/mediareg" ||
    fail "kx230's own companion program was replaced by a second install"

# 3. Another prefix, no driver files: mediareg goes into every model's lpd/ folder, and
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
check_program_names "$dest" usr

finish
