#!/usr/bin/env bash
# The time stamp a package build gives its files: from the environment when it sets one, else the
# source's last commit, else the changelog's newest entry (a source that is no git checkout of
# its own, even inside another repository).
#   source_date_epoch_test.sh SCRIPT SCRATCH
source "$(dirname "$0")/lib.sh"
script=$1 scratch=$2
for tool in git dpkg-parsechangelog; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed"
        exit 77
    fi
done
rm -rf "$scratch"
mkdir -p "$scratch"

changelog=$scratch/changelog
cat >"$changelog" <<'END'
corvane-label-tools (1.0.0) unstable; urgency=medium

  * A release.

 -- Someone <someone@example.invalid>  Thu, 01 Jan 2026 12:00:00 +0000
END
changelog_time=1767268800
commit_time=1700000000

# A git checkout whose one commit was made at COMMIT-TIME.
make_checkout() {  # FOLDER COMMIT-TIME
    mkdir -p "$1"
    (
        cd "$1"
        git -c init.defaultBranch=main init -q
        echo source >file
        git add file
        GIT_AUTHOR_DATE="@$2 +0000" GIT_COMMITTER_DATE="@$2 +0000" \
            git -c user.name=Test -c user.email=test@example.invalid -c commit.gpgsign=false \
            commit -q --no-verify -m snapshot
    )
}
make_checkout "$scratch/checkout" "$commit_time"
mkdir -p "$scratch/unpacked" "$scratch/checkout/unpacked-inside"

# SOURCE-FOLDER | SOURCE_DATE_EPOCH in the environment ("-" none) | expected
while IFS='|' read -r folder env expected; do
    if [[ $env == - ]]; then
        actual=$(env -u SOURCE_DATE_EPOCH cmake -DSOURCE_DIR="$scratch/$folder" \
            -DCHANGELOG="$changelog" -P "$script" 2>&1)
    else
        actual=$(env SOURCE_DATE_EPOCH="$env" cmake -DSOURCE_DIR="$scratch/$folder" \
            -DCHANGELOG="$changelog" -P "$script" 2>&1)
    fi
    check_eq "$folder with SOURCE_DATE_EPOCH [$env]" "$expected" "$actual"
done <<END
checkout|-|$commit_time last commit
checkout|1234567890|1234567890 environment
checkout|last tuesday|$commit_time last commit
unpacked|-|$changelog_time changelog
checkout/unpacked-inside|-|$changelog_time changelog
END

finish
