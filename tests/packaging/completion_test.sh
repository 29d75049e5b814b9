#!/usr/bin/env bash
# Drives the installed bash completion as bash does (COMP_WORDS, COMP_CWORD, then the function
# registered for the command name) against model files laid out in the sandbox install root
# that the build's tools and helper read.
#   completion_test.sh STAGED-PREFIX INSTALL-ROOT SCRATCH
source "$(dirname "$0")/lib.sh"
prefix=$1 root=$2 scratch=$3
completions=$prefix/share/bash-completion/completions

rm -rf "$scratch"
mkdir -p "$scratch"
# The sandbox root is shared with other tests: leave no model folder behind.
laid=(kx130 kx150 kx170 kx190ps kx230)
trap 'for model in "${laid[@]}"; do rm -rf "${root:?}/$model"; done' EXIT

# capability MODEL CONTENT: the model's capability file, and nothing else of the model.
capability() {
    rm -rf "${root:?}/$1"
    mkdir -p "$root/$1/inf"
    printf '%s' "$2" >"$root/$1/inf/cv$1func"
}
capability kx230 '# Capability file for the completion test
[SelectionItem]
Copies={"1~999"}
CutAtEnd={OFF,ON}
Halftone = { ERROR, DITHER }
MediaSize={17x54,29x90,62x29,62X1}
Collate={OFF}
[CustomTape]
CvL101D0463E240/New Label Format
CvL0A1D0463E241/Small Tape
CvL0E1D0463E242/It'\''s 50% "off"
CvL051D0463E243/29x90
CvL211D0463E244/A label name of thirty-three char
# CvL041D0463E245/Note
'
capability kx130 '[SelectionItem]
Halftone={BINARY}
'
capability kx170 '[SelectionItem]
Halftone={BINARY}
[CustomTape]
CvL071D0463E240/Seventy
'
capability kx190ps '[SelectionItem]
Halftone={DITHER}
[CustomTape]
CvL061D0463E240/Ninety
'
rm -rf "${root:?}/kx150"

# Loading the file under one name registers every installed name.
source "$completions/cvsettool_kx230" || fail "the completion script does not load"
for tool in cvsettool labelsizer; do
    for model in "${models[@]}"; do
        complete -p "${tool}_$model" >/dev/null 2>&1 || fail "no completion for ${tool}_$model"
    done
done

# Completes the last of the given words with the function registered for the command, as bash
# does, and prints the candidates one a line.
complete_words() {
    local registration function
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    registration=$(complete -p "${1##*/}" 2>/dev/null) || { echo "<no completion for ${1##*/}>"; return; }
    function=${registration#*-F }
    function=${function%% *}
    COMPREPLY=()
    "$function" "${1##*/}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
}

# expect WHAT EXPECTED-CANDIDATES WORD...: the candidates (one a line) for the last word.
expect() {
    local what=$1 expected=$2 actual errors
    shift 2
    actual=$(complete_words "$@" 2>"$scratch/stderr")
    errors=$(cat "$scratch/stderr")
    check_eq "$what" "$expected" "$actual"
    check_eq "$what: standard error" "" "$errors"
}

all_options='-copy
-cutlabel
-cutend
-trimtape
-compress
-brit
-cont
-half
-mirro
-quality
-reso
-feed
-media
-collate
-rcfile'
expect "first word" "-P" cvsettool_kx230 ""
expect "printer name is not guessed" "" cvsettool_kx230 -P ""
expect "options" "$all_options" cvsettool_kx230 -P KX230 ""
expect "options not given yet" $'-cutlabel\n-cutend\n-compress\n-cont\n-collate' \
    cvsettool_kx230 -P KX230 -half ERROR -copy 2 -c
expect "enabled keywords only" $'ERROR\nDITHER' cvsettool_kx230 -P KX230 -half ""
expect "keywords by prefix" "DITHER" cvsettool_kx230 -P KX230 -half D
expect "an option the model enables nothing for" "" cvsettool_kx230 -P KX230 -trimtape ""
expect "a numeric option" "" cvsettool_kx230 -P KX230 -copy ""
expect "an unknown option" "" cvsettool_kx230 -P KX230 -foo ""
# Custom labels follow the enabled sizes, in file order, quoted as one word each. A name equal to
# a keyword can never be selected, one of 33 characters is no custom label, and an entry counts
# wherever it stands in the file, as the settings tool reads it.
expect "media sizes and custom labels" '17x54
29x90
62x29
62X1
New\ Label\ Format
Small\ Tape
It\'\''s\ 50%\ \"off\"
Note' cvsettool_kx230 -P KX230 -media ""
expect "media by prefix" $'62x29\n62X1' cvsettool_kx230 -P KX230 -media 6
expect "custom label typed with a backslash" 'New\ Label\ Format' cvsettool_kx230 -P KX230 -media 'New\ L'
expect "custom label in an opened double quote" 'New Label Format' cvsettool_kx230 -P KX230 -media '"New'
expect "custom label in an opened single quote" 'Small Tape' cvsettool_kx230 -P KX230 -media "'Sm"
expect "media after a full path of the tool" $'ERROR\nDITHER' /usr/local/bin/cvsettool_kx230 -P X -half ""

# Each candidate is one word on the command line, and stands for the name exactly.
mapfile -t candidates < <(complete_words cvsettool_kx230 -P KX230 -media "")
names=()
for candidate in "${candidates[@]}"; do
    eval "words=($candidate)"
    check_eq "$candidate is one word" 1 "${#words[@]}"
    names+=("${words[0]}")
done
check_eq "quoted custom labels stand for the names" \
    "New Label Format|Small Tape|It's 50% \"off\"|Note" "$(IFS='|'; echo "${names[*]:4}")"

# File names after -rcfile.
mkdir -p "$scratch/rc/sub"
touch "$scratch/rc/a.rc" "$scratch/rc/b.rc" "$scratch/other"
actual=$(complete_words cvsettool_kx230 -P KX230 -rcfile "$scratch/rc/" | sort)
check_eq "file names after -rcfile" "$scratch/rc/a.rc
$scratch/rc/b.rc
$scratch/rc/sub" "$actual"

# The model comes from the command name as the tool would read it.
expect "the settings tool tries 190 before 170" "DITHER" /srv/kx190ps/cvsettool_kx170 -P X -half ""
expect "the label tool tries 170 before 190" "Seventy" /srv/kx170/labelsizer_kx190ps -P X -d ""
HOME=$scratch/u130
expect "a leading ~/ is the home folder, which the tool sees" "BINARY" '~/bin/cvsettool_kx230' -P X -half ""
expect "a model without files offers nothing, quietly" "" cvsettool_kx150 -P KX150 -half ""

# The label tool.
expect "label tool options" $'-P\n-n\n-d\n-w\n-h' labelsizer_kx230 ""
expect "label tool: adding" $'-w\n-h' labelsizer_kx230 -P X -n Name ""
expect "label tool: adding by size" $'-n\n-h' labelsizer_kx230 -w 29 -P X ""
expect "label tool: deleting" "" labelsizer_kx230 -d Name -P X ""
expect "label tool: options known by two characters" $'-n\n-d\n-w\n-h' labelsizer_kx230 -Pfoo X ""
expect "names to delete" 'New\ Label\ Format
Small\ Tape
It\'\''s\ 50%\ \"off\"
29x90
Note' labelsizer_kx230 -P X -d ""
expect "names to delete by prefix" 'Small\ Tape' labelsizer_kx230 -P X -d S
expect "-d known by two characters" 'Small\ Tape' labelsizer_kx230 -P X -dx S
expect "a new name is not guessed" "" labelsizer_kx230 -P X -n ""
expect "a width is not guessed" "" labelsizer_kx230 -P X -w ""

finish
