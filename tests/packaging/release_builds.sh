#!/usr/bin/env bash
# Builds the Debian packages twice with the package preset, from two copies of the source tree
# in two folders of different depth and under different umasks. Each copy is a git checkout of
# its own whose one commit has the same fixed time, the time every file in the packages must
# carry. release_package_test.sh checks what they produce.
#   release_builds.sh SOURCE-DIR SCRATCH
# Writes SCRATCH/sources (the two source folders, one a line) and SCRATCH/commit-time.
set -euo pipefail
source_dir=$(cd "$1" && pwd -P)
scratch=$2
commit_time=1767225600  # 2026-01-01 00:00:00 UTC

if ! command -v git >/dev/null; then
    echo "git is not installed"
    exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd -P)

# The source files as they stand, uncommitted changes included, less build folders and other
# ignored files: from git when the source is a checkout of its own, else every file but build/.
source_files() {
    local top
    top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) || top=
    if [[ -n $top && $(cd "$top" && pwd -P) == "$source_dir" ]]; then
        git -C "$source_dir" ls-files -z --cached --others --exclude-standard
    else
        (cd "$source_dir" && find . -path ./build -prune -o -path ./.git -prune -o -type f -printf '%P\0')
    fi
}

copy_source() {  # DEST
    local dest=$1 file
    mkdir -p "$dest"
    while IFS= read -r -d '' file; do
        # A file deleted but not yet committed is listed and missing.
        [[ -e $source_dir/$file || -L $source_dir/$file ]] || continue
        mkdir -p "$dest/$(dirname "$file")"
        cp -P --preserve=mode "$source_dir/$file" "$dest/$file"
    done < <(source_files)
    (
        cd "$dest"
        git -c init.defaultBranch=main init -q
        git add -A
        GIT_AUTHOR_DATE="@$commit_time +0000" GIT_COMMITTER_DATE="@$commit_time +0000" \
            git -c user.name="Package test" -c user.email="package-test@example.invalid" \
            -c commit.gpgsign=false commit -q --no-verify -m "Snapshot for a package build"
    )
}

build_package() {  # SOURCE UMASK LOG
    if ! (cd "$1" && umask "$2" &&
        env -u SOURCE_DATE_EPOCH -u DESTDIR cmake --workflow --preset package) >"$3" 2>&1; then
        cat "$3" >&2
        echo "package build in $1 failed" >&2
        exit 1
    fi
}

first=$scratch/a/src
second=$scratch/second-build/corvane-label-tools-source
copy_source "$first"
copy_source "$second"
build_package "$first" 0022 "$scratch/first-build.log"
build_package "$second" 0002 "$scratch/second-build.log"

printf '%s\n' "$first" "$second" >"$scratch/sources"
echo "$commit_time" >"$scratch/commit-time"
echo "built in $first and $second"
