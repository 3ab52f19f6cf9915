#!/usr/bin/env bash
# Fails on a document that names a file or folder the repository does not have where the
# document says, so that a move cannot leave a README or a docs/ page behind. It reads
# README.md, every other README.md and docs/*.md, and checks what they name in backquotes or
# links (and, in the prose, paths of two parts or more that start at a folder of the
# repository):
#   - a path (anything with a slash) must exist from the document's folder or from the top;
#     a path with * must match something;
#   - a bare file name (server.cpp, regular_file_*.cpp) on a table row whose first cell is a
#     folder (`desktop/`), or in a list item that starts with one, must be under that folder;
#     elsewhere it must be somewhere in the repository.
# Build products (a build folder's paths, the page's built files, the packages) and paths
# outside the repository are not the sources' and are left alone.
#
#   tools/check_docs.sh [REPO [DOCS]]   DOCS: read the documents from this folder instead (its
#                                       files stand for the same paths of REPO; for the test)
set -euo pipefail
repo=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
docs=$(cd "${2:-$repo}" && pwd)

# Every file and folder of the sources, and where each file name is.
declare -A exists=() where=()
while IFS= read -r -d '' path; do
    path=${path#./}
    exists[$path]=1
    where[${path##*/}]+=" $path"
done < <(cd "$repo" && find . \( -name .git -o -type d -name 'build*' -o -name node_modules -o -name __pycache__ \) -prune \
    -o \( -type f -o -type d \) -print0)

# A file name the sources would have: the kinds of file the repository keeps.
source_name() {
    [[ $1 =~ ^[A-Za-z0-9_*.+-]+\.(cpp|h|c|js|css|html|sh|cmake|py|md|in|txt|json|png|bmp|otf|kelr|pads|jsonl|webmanifest|desktop|6)$ ]]
}

# What a build makes, the game writes or a machine has, not a source: left alone. The
# documents also name the player's files (settings.txt, a replay by its date), the Windows
# folder's text that its build writes, and placeholders (X.pads).
not_a_source() {
    case $1 in
    settings.txt | README.txt | [0-9]* | [A-Z].*) return 0 ;;
    BUILD* | build* | site/* | */site/* | ~* | /* | *'$'* | *'<'* | *'>'* | *' '* | http:* | https:* | *://* | -*) return 0 ;;
    kelmo.js | kelmo.wasm | kelmo.data | kelmo-replay.js | kelmo.exe | kelmo-replay.exe | *.dll | *.deb | *.zip | \
        LICENSES.txt | kelmo-192.png | kelmo-512.png | kelmo-maskable-512.png) return 0 ;;
    # The portable folder's program, the files the ports zip's build and start script write,
    # and the handheld firmware's own helper.
    kelmo.bin | port.json | gameinfo.xml | log.txt | control.txt) return 0 ;;
    esac
    return 1
}

# exists_glob PATH: PATH (relative to the top, maybe with *) names something.
exists_glob() {
    local pattern=$1 path
    if [[ $pattern != *'*'* ]]; then
        [[ -n ${exists[${pattern%/}]:-} ]]
        return
    fi
    for path in "${!exists[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as a glob
        [[ $path == $pattern ]] && return 0
    done
    return 1
}

# Collapses a/./b and a/b/../c.
normal() {
    local -a parts=() out=()
    local part
    IFS=/ read -r -a parts <<<"$1"
    for part in "${parts[@]}"; do
        case $part in
        '' | .) ;;
        ..) [[ ${#out[@]} -gt 0 ]] && unset 'out[${#out[@]}-1]' ;;
        *) out+=("$part") ;;
        esac
    done
    local IFS=/
    echo "${out[*]}"
}

bad=0
checked=0
report() {
    echo "$1:$2: names \`${3#./}\`, $4" >&2
    bad=$((bad + 1))
}

# check DOC LINE DOC_FOLDER CONTEXT TOKEN
check() {
    local doc=$1 line=$2 folder=$3 context=$4 token=$5 name path
    token=${token%%#*}
    token=${token%[.,;:)]}
    [[ -n $token ]] || return 0
    not_a_source "${token#./}" && return 0
    checked=$((checked + 1))
    if [[ $token =~ ^[^/]+/$ ]]; then
        # A folder by its name alone: only a row or an item says where it must be.
        [[ -n $context ]] || { checked=$((checked - 1)); return 0; }
        name=${token%/}
        exists_glob "$context/$name" || exists_glob "$context/*/$name" || exists_glob "$(normal "$folder/$name")" ||
            exists_glob "$name" ||
            report "$doc" "$line" "$token" "which is not in $context/ (the folder its row or item is about)"
        return 0
    fi
    if [[ $token == */* ]]; then
        [[ -n $context ]] && exists_glob "$(normal "$context/$token")" && return 0
        [[ -n $folder ]] && exists_glob "$(normal "$folder/$token")" && return 0
        exists_glob "$(normal "$token")" && return 0
        report "$doc" "$line" "$token" "which is neither ${folder:+in $folder/ nor }from the top of the repository"
        return 0
    fi
    source_name "$token" || { checked=$((checked - 1)); return 0; }
    if [[ -n $context ]]; then
        exists_glob "$context/$token" && return 0
        exists_glob "$context/*/$token" && return 0
        report "$doc" "$line" "$token" "which is not in $context/ (the folder its row or item is about)"
        return 0
    fi
    if [[ $token == *'*'* ]]; then
        exists_glob "*/$token" || exists_glob "$token" ||
            report "$doc" "$line" "$token" "which matches no file of the repository"
        return 0
    fi
    [[ -n ${where[$token]:-} ]] || report "$doc" "$line" "$token" "which is no file of the repository"
}

# tests/docs/ holds this check's own test: documents that are wrong on purpose.
documents=()
while IFS= read -r -d '' doc; do documents+=("${doc#./}"); done < <(cd "$docs" &&
    find . \( -name .git -o -type d -name 'build*' -o -name node_modules -o -path ./tests/docs \) -prune -o \
        -type f \( -name README.md -o -path './docs/*.md' \) -print0 | sort -z)

row_folder='^\|[[:space:]]*`([^`]+)/`[[:space:]]*\|'
item_folder='^-[[:space:]]+`([^`]+)/`[,:]'
quoted='`([^`]+)`(.*)'
link='\]\(([^)]+)\)(.*)'
prose_path='(^|[[:space:](])([a-z][A-Za-z0-9_.-]*/[A-Za-z0-9_.*/-]*[A-Za-z0-9_*/])(.*)'
for doc in "${documents[@]}"; do
    folder=$(dirname "$doc")
    [[ $folder == . ]] && folder=
    number=0
    context=
    while IFS= read -r text || [[ -n $text ]]; do
        number=$((number + 1))
        # The folder a table row or a list item is about: its first cell or its first words.
        if [[ $text =~ $row_folder || $text =~ $item_folder ]]; then
            context=$(normal "${folder:+$folder/}${BASH_REMATCH[1]}")
            [[ -n ${exists[$context]:-} ]] || context=$(normal "${BASH_REMATCH[1]}")
        elif [[ $text =~ ^\| || $text =~ ^-[[:space:]] || $text =~ ^[^[:space:]] || -z $text ]]; then
            # A new row or item, or a paragraph: no folder until one says so. Indented lines
            # go on with the item above them.
            [[ $text =~ ^[[:space:]]*$ ]] || context=
        fi
        rest=$text
        # Backquoted names.
        while [[ $rest =~ $quoted ]]; do
            token=${BASH_REMATCH[1]}
            rest=${BASH_REMATCH[2]}
            check "$doc" "$number" "$folder" "$context" "$token"
        done
        # Link targets.
        rest=$text
        while [[ $rest =~ $link ]]; do
            token=${BASH_REMATCH[1]}
            rest=${BASH_REMATCH[2]}
            [[ $token == *://* ]] || token=./$token
            check "$doc" "$number" "$folder" "" "$token"
        done
        # Paths in the prose, outside backquotes: two parts or more, from a folder at the top.
        rest=$(sed 's/`[^`]*`//g; s/\]([^)]*)//g' <<<"$text")
        while [[ $rest =~ $prose_path ]]; do
            token=${BASH_REMATCH[2]}
            rest=${BASH_REMATCH[3]}
            [[ $token == */?* && -d $repo/${token%%/*} ]] && check "$doc" "$number" "$folder" "" "$token"
        done
    done <"$docs/$doc"
done

if [[ $bad -ne 0 ]]; then
    echo "docs: $bad name(s) in the documents are not where they say" >&2
    exit 1
fi
echo "docs: ${#documents[@]} documents, $checked names, each where its document says"
