#!/usr/bin/env bash
# Checks the Debian packages of the release build that release_builds.sh made twice: one check a
# run, as a distribution would check them.
#   release_package_test.sh CHECK BUILDS-SCRATCH SAMPLES-DIR
# CHECK:
#   reproducible   the two builds gave the same bytes; every time stamp is the commit's; no
#                  file holds either source or build folder's path
#   lintian        no error and no warning
#   hardening      hardening-check on every program: all protections present
#   debug_symbols  every program stripped; its debug info in the debug symbols package under
#                  its build id, and an address in it maps back to a function and source line
#   contents       the installed layout under /usr: the tools in libexec, the model names as
#                  relative links to them
source "$(dirname "$0")/lib.sh"
check=$1 builds=$2 samples=$3

if [[ ! -f $builds/sources ]]; then
    echo "the release builds were not made (packaging.release_builds)"
    exit 77
fi
mapfile -t sources <"$builds/sources"
commit_time=$(cat "$builds/commit-time")
arch=$(dpkg --print-architecture)
deb_name=${package}_1.0.0_$arch.deb
ddeb_name=${package}-dbgsym_1.0.0_$arch.ddeb
deb=${sources[0]}/build/package/$deb_name
ddeb=${sources[0]}/build/package/$ddeb_name
work=$builds/check-$check
rm -rf "$work"
mkdir -p "$work"

# Both packages unpacked: the main one in $work/root, the debug symbols one in $work/dbgsym.
unpack() {
    dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack $deb"
    dpkg-deb -x "$ddeb" "$work/dbgsym" || fail "cannot unpack $ddeb"
}

# The ELF files under a tree, one a line, relative and sorted.
elf_files() {
    local file
    (cd "$1" && find . -type f -printf '%P\n' | sort) | while IFS= read -r file; do
        [[ $(head -c 4 "$1/$file" | od -An -c | tr -d ' ') == '177ELF' ]] && echo "$file"
    done
}

build_id() {
    readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: //p'
}

# Where the programs' debug info places the source folder, whatever folder they were built in.
source_path_in_binaries=/usr/src/$package

programs="usr/libexec/$package/cvsettool
usr/libexec/$package/cvsettool-complete
usr/libexec/$package/labelsizer
usr/libexec/$package/mediareg"

case $check in
reproducible)
    for name in "$deb_name" "$ddeb_name"; do
        first=${sources[0]}/build/package/$name second=${sources[1]}/build/package/$name
        if ! cmp "$first" "$second"; then
            fail "$name differs between the two builds"
            diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2
            mkdir -p "$work/first" "$work/second"
            dpkg-deb -x "$first" "$work/first" && dpkg-deb -x "$second" "$work/second" &&
                diff -r --no-dereference "$work/first" "$work/second" >&2
            rm -rf "$work/first" "$work/second"
        fi
        # Time stamps: of the archive members, and of every file in the data part.
        check_eq "$name: archive member times" "$(TZ=UTC0 date -d "@$commit_time" '+%b %-d %Y %H:%M')" \
            "$(TZ=UTC0 ar tv "$first" | awk '{ print $4, $5, $7, $6 }' | sort -u)"
        dpkg-deb --fsys-tarfile "$first" | tar -tv --full-time --utc | awk '{ print $4, $5 }' |
            sort -u >"$work/file-times"
        check_eq "$name: file times" "$(TZ=UTC0 date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')" \
            "$(cat "$work/file-times")"
    done
    unpack
    for source in "${sources[@]}"; do
        if grep -r -l -F -e "$source" "$work/root" "$work/dbgsym" >"$work/paths"; then
            fail "files that hold the build's path $source: $(cat "$work/paths")"
        fi
    done
    ;;

lintian)
    if ! command -v lintian >/dev/null; then
        echo "lintian is not installed"
        exit 77
    fi
    lintian --fail-on error,warning --no-tag-display-limit "$deb" "$ddeb" >"$work/lintian" 2>&1
    status=$?
    cat "$work/lintian"
    check_eq "lintian status" 0 "$status"
    ! grep -E '^[EW]: ' "$work/lintian" >/dev/null || fail "lintian reports errors or warnings"
    ;;

hardening)
    if ! command -v hardening-check >/dev/null; then
        echo "hardening-check is not installed (package devscripts)"
        exit 77
    fi
    unpack
    check_eq "programs in the package" "$programs" "$(elf_files "$work/root")"
    for program in $(elf_files "$work/root"); do
        hardening-check "$work/root/$program" >"$work/report" 2>&1
        cat "$work/report"
        for protection in "Position Independent Executable" "Stack protected" \
            "Fortify Source functions" "Read-only relocations" "Immediate binding"; do
            grep -q -E "^ $protection: yes" "$work/report" || fail "$program: $protection is not yes"
        done
        # Control-flow protection: the indirect-branch mark needs the C library's start files to
        # be marked too (Debian 12's are not, and it must not be claimed falsely). Where they are,
        # hardening-check must say yes; where not, the code must still carry the end-branch
        # instructions and the program the shadow-stack mark.
        readelf -n "$(gcc -print-file-name=crti.o)" >"$work/start-file-notes" 2>/dev/null || true
        if grep -q 'x86 feature: IBT' "$work/start-file-notes"; then
            grep -q -E "^ Control flow integrity: yes" "$work/report" ||
                fail "$program: control flow integrity is not yes"
        else
            # Our own code, not only the linked-in runtime: main (found through the debug
            # symbols package) starts with the end-branch instruction. Into files first: grep -q
            # would end a pipe early, which pipefail counts as failure.
            id=$(build_id "$work/root/$program")
            nm "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" >"$work/symbols"
            address=$(awk '$3 == "main" { print $1 }' "$work/symbols")
            [[ -n $address ]] || { fail "$program: main not found in its debug symbols"; continue; }
            objdump -d --start-address="0x$address" --stop-address="$(printf '0x%x' $((0x$address + 4)))" \
                "$work/root/$program" >"$work/disassembly"
            grep -q endbr64 "$work/disassembly" ||
                fail "$program: compiled without control-flow protection (main has no endbr64)"
            readelf -n "$work/root/$program" >"$work/notes"
            grep -q -E 'x86 feature: .*SHSTK' "$work/notes" || fail "$program: no shadow-stack mark"
        fi
        # Stack clash protection shows only where a frame is large enough to need probes.
        grep -q -E "^ Stack clash protection: (yes|unknown)" "$work/report" ||
            fail "$program: stack clash protection is missing"
    done
    ;;

debug_symbols)
    unpack
    check_eq "programs in the package" "$programs" "$(elf_files "$work/root")"
    expected_debug_files=""
    for program in $(elf_files "$work/root"); do
        file=$work/root/$program
        ! readelf -S "$file" | grep -q -E ' \.(symtab|debug_info) ' || fail "$program is not stripped"
        id=$(build_id "$file")
        [[ -n $id ]] || { fail "$program has no build id"; continue; }
        debug=usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
        expected_debug_files+="$debug"$'\n'
        if [[ ! -f $work/dbgsym/$debug ]]; then
            fail "$program: no $debug in the debug symbols package"
            continue
        fi
        check_eq "$program: build id of its debug file" "$id" "$(build_id "$work/dbgsym/$debug")"
        readelf -S "$work/dbgsym/$debug" | grep -q ' \.debug_info ' || fail "$program: its debug file holds no debug info"
        # As a crash report is read: the address of main (from the debug file, which the
        # stripped program no longer has) back to its function and source line.
        address=$(nm "$work/dbgsym/$debug" | awk '$3 == "main" { print $1 }')
        [[ -n $address ]] || { fail "$program: no main in its debug file"; continue; }
        addr2line -f -e "$work/dbgsym/$debug" "0x$address" >"$work/line"
        where=$(sed -n 2p "$work/line")
        check_eq "$program: function at main's address" main "$(sed -n 1p "$work/line")"
        source_file=${where%%:*} line=${where##*:}
        [[ $source_file == "$source_path_in_binaries"/* && $line =~ ^[1-9][0-9]*$ &&
            -f ${sources[0]}/${source_file#"$source_path_in_binaries"/} ]] ||
            fail "$program: main maps to '$where', not to a line of a source file of the project"
    done
    (cd "$work/dbgsym" && find . -type f -printf '%P\n' | sort) >"$work/debug-files"
    printf '%s' "$expected_debug_files" | sort >"$work/expected-debug-files"
    check_same "files of the debug symbols package" "$work/expected-debug-files" "$work/debug-files"
    check_eq "debug symbols package's documentation" "$package" \
        "$(readlink "$work/dbgsym/usr/share/doc/$package-dbgsym")"
    check_eq "debug symbols package depends on" "$package (= 1.0.0)" "$(dpkg-deb -f "$ddeb" Depends)"
    ;;

contents)
    unpack
    expected_prefix_listing usr "$samples" >"$work/expected"
    listing "$work/root" >"$work/actual"
    check_same "release package contents" "$work/expected" "$work/actual"
    # Every link resolves inside the package to a program in the libexec folder.
    for tool in cvsettool labelsizer; do
        for model in "${models[@]}"; do
            target=$(cd "$work/root/usr/bin" && realpath -m "$(readlink "${tool}_$model")")
            check_eq "${tool}_$model resolves to" "$work/root/usr/libexec/$package/$tool" "$target"
            [[ -f $target && -x $target ]] || fail "${tool}_$model: its target is no program"
        done
    done
    ;;

*)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
finish
