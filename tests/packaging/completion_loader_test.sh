#!/usr/bin/env bash
# bash-completion's on-demand loader finds the completion of every installed name by the command
# name alone, from the installed share/ folder, and the loaded script finds its helper there.
# Needs the bash-completion package (exit 77, a skip, without it).
#   completion_loader_test.sh STAGED-PREFIX SCRATCH
source "$(dirname "$0")/lib.sh"
prefix=$1 scratch=$2
loader=/usr/share/bash-completion/bash_completion
if [[ ! -r $loader ]]; then
    echo "bash-completion is not installed: $loader missing"
    exit 77
fi
helper=$prefix/libexec/$package/cvsettool-complete

for tool in cvsettool labelsizer; do
    case $tool in
        cvsettool) function=_cv_settool_complete ;;
        labelsizer) function=_cv_labelsizer_complete ;;
    esac
    for model in "${models[@]}"; do
        name=${tool}_$model
        # A fresh shell for each name: nothing loaded before.
        result=$(env -i HOME="$scratch" PATH=/usr/bin:/bin \
            BASH_COMPLETION_USER_DIR="$scratch/none" XDG_DATA_DIRS="$prefix/share" \
            bash --norc --noprofile -c '
                source "$1" >/dev/null 2>&1
                __load_completion "$2" || exit 1
                complete -p "$2"
                [[ $_cv_complete_helper -ef $3 ]] && echo "helper found"
            ' bash "$loader" "$name" "$helper" 2>&1)
        check_eq "$name loads on demand" "complete -F $function $name
helper found" "$result"
    done
done

finish
