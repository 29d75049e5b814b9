#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it: the contents against the install layout
# (prefix /usr, nothing under the driver's install root), the programs as built but stripped,
# the control fields, and the maintainer scripts run against a scratch root (DPKG_ROOT) through
# install, upgrade and removal. Needs dpkg-deb and dpkg-shlibdeps (exit 77, a skip, without
# them). The release build's package has its own checks (release_package_test.sh).
#   deb_test.sh BUILD-DIR SCRATCH INSTALL-ROOT SAMPLES-DIR CVSETTOOL LABELSIZER HELPER MEDIAREG
source "$(dirname "$0")/lib.sh"
build=$1 scratch=$2 root=$3 samples=$4
declare -A built=([cvsettool]=$5 [labelsizer]=$6 [cvsettool-complete]=$7 [mediareg]=$8)
root_rel=${root#/}
for tool in dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (packages dpkg, dpkg-dev)"
        exit 77
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
    finish
fi
arch=$(dpkg --print-architecture)
check_eq "packages built" "${package}-dbgsym_1.0.0_$arch.ddeb ${package}_1.0.0_$arch.deb" \
    "$(cd "$scratch/out" && echo *.deb *.ddeb | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')"
deb=$scratch/out/${package}_1.0.0_$arch.deb

# Control fields.
check_eq "Package" "$package" "$(dpkg-deb -f "$deb" Package)"
check_eq "Version" "1.0.0" "$(dpkg-deb -f "$deb" Version)"
check_eq "Architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)

# Contents: the install layout under /usr, all owned by root, and nothing else.
dpkg-deb -c "$deb" >"$scratch/contents"
owners=$(awk '{ print $2 }' "$scratch/contents" | sort -u)
check_eq "owners" "root/root" "$owners"
sroot=$scratch/root
dpkg-deb -x "$deb" "$sroot"
expected_prefix_listing usr "$samples" >"$scratch/expected-contents"
listing "$sroot" >"$scratch/actual-contents"
check_same "package contents" "$scratch/expected-contents" "$scratch/actual-contents"
# The packaged programs are the built ones, stripped: the same build id, no symbol table.
libexec=$sroot/usr/libexec/$package
build_id() {
    readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'
}
for program in "${!built[@]}"; do
    [[ -n $(build_id "$libexec/$program") ]] || fail "$program: no build id"
    check_eq "$program is the built one" "$(build_id "${built[$program]}")" "$(build_id "$libexec/$program")"
    ! readelf -S "$libexec/$program" | grep -q -E ' \.(symtab|debug_info) ' || fail "$program is not stripped"
done

# Depends names the C and C++ libraries exactly when the shipped programs load them (a build may
# link the C++ runtime, or everything, into the programs).
needed=$(for program in "$sroot"/usr/bin/* "$sroot/usr/libexec/$package"/*; do
    readelf -d "$program"
done | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
# The package names of Depends, one a line, without versions.
depends_names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
for pair in libc.so.6:libc6 libstdc++.so.6:libstdc++6 libcups.so.2:libcups2; do
    library=${pair%%:*} dependency=${pair#*:}
    if grep -qxF "$library" <<<"$needed"; then
        grep -qxF "$dependency" <<<"$depends_names" || fail "Depends lacks $dependency: $depends"
    else
        ! grep -qxF "$dependency" <<<"$depends_names" ||
            fail "Depends names $dependency, which no program loads: $depends"
    fi
done
# mediareg talks to CUPS through libcups, whatever the build links in: the package needs libcups2,
# at least the version the build saw, and no other program loads it.
readelf -d "$libexec/mediareg" | grep -q 'NEEDED.*\[libcups\.so\.2\]' || fail "mediareg does not load libcups.so.2"
[[ $depends =~ (^|, )libcups2\ \(\>=\ [0-9] ]] || fail "Depends lacks a versioned libcups2: $depends"
for program in cvsettool labelsizer cvsettool-complete; do
    ! readelf -d "$libexec/$program" | grep -q 'NEEDED.*libcups' || fail "$program loads libcups"
done
(cd "$sroot" && find . -type d ! -perm 755) >"$scratch/odd-folders"
[[ ! -s $scratch/odd-folders ]] || fail "folders with a mode other than 755: $(cat "$scratch/odd-folders")"

# Maintainer scripts: only postinst and postrm, executable, valid shell.
dpkg-deb -e "$deb" "$scratch/control"
check_eq "control files" "control md5sums postinst postrm" "$(cd "$scratch/control" && echo *)"
for script in postinst postrm; do
    [[ -x $scratch/control/$script ]] || fail "$script is not executable"
    sh -n "$scratch/control/$script" || fail "$script is not valid shell"
done

# run SCRIPT ARGUMENT...: a maintainer script as dpkg runs it for a package in $sroot.
run() {
    local script=$1
    shift
    DPKG_ROOT=$sroot "$scratch/control/$script" "$@" || fail "$script $* failed"
}
models_dir=$sroot/$root_rel
placed=$sroot/var/lib/$package/placed-companions

# A driver installation: kx230 has its own companion program, kx150 an empty lpd/ folder, kx170
# its data files and no lpd/ folder; the other models nothing.
mkdir -p "$models_dir/kx230/lpd" "$models_dir/kx150/lpd" "$models_dir/kx170/inf"
printf '#!/bin/sh\n# the print system'\''s own companion program\n' >"$scratch/companion"
install -m 755 "$scratch/companion" "$models_dir/kx230/lpd/mediareg"
printf 'the driver'\''s capability file\n' >"$models_dir/kx170/inf/cvkx170func"
listing "$models_dir" >"$scratch/driver-before"
(cd "$models_dir" && find . -type d | sort) >"$scratch/folders-before"

# Install: a copy for every model but kx230.
run postinst configure
for model in "${models[@]}"; do
    if [[ $model == kx230 ]]; then
        cmp -s "$scratch/companion" "$models_dir/kx230/lpd/mediareg" || fail "kx230's own companion program was replaced"
    else
        cmp -s "$libexec/mediareg" "$models_dir/$model/lpd/mediareg" || fail "$model: mediareg not placed"
        [[ $(stat -c %a "$models_dir/$model/lpd/mediareg") == 755 ]] || fail "$model: mediareg not executable"
    fi
done
check_eq "copies recorded" 6 "$(wc -l <"$placed")"
check_text "kx170's data file" "the driver's capability file" "$models_dir/kx170/inf/cvkx170func"
listing "$models_dir" >"$scratch/after-install"
cp "$placed" "$scratch/record-after-install"

# Configuring again changes nothing.
run postinst configure
listing "$models_dir" >"$scratch/after-reconfigure"
check_same "a second configure" "$scratch/after-install" "$scratch/after-reconfigure"
check_same "the record after a second configure" "$scratch/record-after-install" "$placed"

# Upgrade: the new mediareg replaces the copies as placed; kx130's copy, changed by hand since,
# and kx230's own program stay.
printf 'a newer mediareg\n' >"$sroot/usr/libexec/$package/mediareg"
printf 'changed by hand\n' >"$models_dir/kx130/lpd/mediareg"
run postinst configure 1.0.0
check_text "kx130's changed copy" "changed by hand" "$models_dir/kx130/lpd/mediareg"
cmp -s "$scratch/companion" "$models_dir/kx230/lpd/mediareg" || fail "kx230's own companion program was replaced on upgrade"
for model in kx150 kx170 kx190ps kx250e kx270ne; do
    check_text "$model after upgrade" "a newer mediareg" "$models_dir/$model/lpd/mediareg"
done
check_eq "copies recorded after upgrade" 5 "$(wc -l <"$placed")"

# Removal takes the copies as placed and the folders made for them; all else stays.
run postrm remove
check_text "kx130's changed copy after removal" "changed by hand" "$models_dir/kx130/lpd/mediareg"
rm "$models_dir/kx130/lpd/mediareg"
listing "$models_dir" >"$scratch/driver-after"
check_same "driver files after removal" "$scratch/driver-before" "$scratch/driver-after"
(cd "$models_dir" && find . -type d | sort) >"$scratch/folders-after"
# kx130's folders stayed because they held the changed copy.
printf '%s\n' ./kx130 ./kx130/lpd | cat - "$scratch/folders-before" | sort >"$scratch/folders-expected"
check_same "folders after removal" "$scratch/folders-expected" "$scratch/folders-after"
[[ ! -e $sroot/var/lib/$package ]] || fail "postrm left its state folder"

finish
