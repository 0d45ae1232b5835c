#!/usr/bin/env bash
# Checks the documents' links: in README.md and every docs/*.md under ROOT, each relative
# link names a file or folder that exists, and its anchor (#part), if any, names a
# heading of the page it leads to, spelt as the page's heading becomes an anchor (lower
# case; every character but a letter, a digit, "_", "-" and the space left out; each
# space a "-"; a heading met again numbered -1, -2, ...). Every picture in docs/ is shown
# by at least one of the documents, and every page in docs/ is linked from another. Links to other sites are not followed, and what
# stands in code (a fenced block, a `span`) is no link.
# Usage: doc_links.sh [ROOT]   (default: the repository this script is in)
# Prints FILE:LINE: for every link that leads nowhere and exits 1; exits 0 when none.
set -u
export LC_ALL=C.UTF-8
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
cd "$root" || exit 2

documents=()
[ -f README.md ] && documents+=(README.md)
while IFS= read -r file; do
  documents+=("$file")
done < <(find docs -name '*.md' -type f 2>/dev/null | LC_ALL=C sort)
if [ ${#documents[@]} -eq 0 ]; then
  echo "doc_links: no documents under $root" >&2
  exit 2
fi

bad=0
declare -A anchors=()  # "FILE#anchor" for every heading of every page read
declare -A read=()     # FILE, once its headings are in anchors
declare -A shown=()    # every file a link from another document leads to

# The lines of FILE outside fenced code blocks, each as "NUMBER<TAB>TEXT".
prose() {
  local line number=0 fence=""
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    if [[ $line =~ ^[[:space:]]{0,3}(\`\`\`+|~~~+) ]]; then
      if [ -z "$fence" ]; then
        fence=${BASH_REMATCH[1]:0:3}
      elif [ "${BASH_REMATCH[1]:0:3}" = "$fence" ]; then
        fence=""
      fi
      continue
    fi
    [ -n "$fence" ] && continue
    printf '%s\t%s\n' "$number" "$line"
  done <"$1"
}

# Puts the anchors of the headings of FILE into anchors.
read_headings() {
  local file=$1 number text slug
  declare -A seen=()
  [ -n "${read[$file]+set}" ] && return
  read[$file]=1
  while IFS=$'\t' read -r number text; do
    [[ $text =~ ^#{1,6}[[:space:]]+(.*[^#[:space:]])[[:space:]#]*$ ]] || continue
    slug=${BASH_REMATCH[1],,}
    slug=${slug//[^[:alnum:]_ -]/}
    slug=${slug// /-}
    if [ -n "${seen[$slug]+set}" ]; then
      seen[$slug]=$((seen[$slug] + 1))
      slug=$slug-${seen[$slug]}
    else
      seen[$slug]=0
    fi
    anchors[$file#$slug]=1
  done < <(prose "$file")
}

# The path from the repository root of name as written in the document FILE; fails
# for a name that leads out of the repository.
resolve() {
  local file=$1 name=$2 dir parts part out=()
  case $name in
    /*) name=${name#/} ;;
    *)
      dir=$(dirname "$file")
      [ "$dir" = . ] || name=$dir/$name
      ;;
  esac
  IFS=/ read -r -a parts <<<"$name"
  for part in "${parts[@]}"; do
    case $part in
      "" | .) ;;
      ..)
        [ ${#out[@]} -gt 0 ] || return 1
        unset 'out[${#out[@]}-1]'
        ;;
      *) out+=("$part") ;;
    esac
  done
  (IFS=/ && echo "${out[*]}")
}

complain() {
  printf '%s:%s: %s\n' "$1" "$2" "$3"
  bad=1
}

check_link() {
  local file=$1 number=$2 target=$3 path anchor to
  target=${target#<}
  target=${target%>}
  case $target in
    *://* | mailto:* | "") return ;;
  esac
  path=${target%%#*}
  anchor=""
  [[ $target == *#* ]] && anchor=${target#*#}
  if [ -z "$path" ]; then
    to=$file
  else
    if ! to=$(resolve "$file" "$path"); then
      complain "$file" "$number" "link to $target: leads out of the repository"
      return
    fi
    if [ ! -e "$to" ]; then
      complain "$file" "$number" "link to $target: no such file"
      return
    fi
    [ "$to" = "$file" ] || shown[$to]=1
  fi
  [ -z "$anchor" ] && return
  if [[ $to != *.md ]]; then
    complain "$file" "$number" "link to $target: an anchor into a file that has no headings"
    return
  fi
  read_headings "$to"
  [ -n "${anchors[$to#$anchor]+set}" ] ||
    complain "$file" "$number" "link to $target: no heading of $to has the anchor #$anchor"
}

link='\]\(([^()[:space:]]+|<[^<>]*>)([[:space:]]+"[^"]*")?\)'
for file in "${documents[@]}"; do
  while IFS=$'\t' read -r number text; do
    while [[ $text =~ ^(.*)\`[^\`]*\`(.*)$ ]]; do
      text=${BASH_REMATCH[1]}${BASH_REMATCH[2]}
    done
    # Reference definitions: [name]: target
    if [[ $text =~ ^[[:space:]]{0,3}\[[^]]+\]:[[:space:]]+([^[:space:]]+) ]]; then
      check_link "$file" "$number" "${BASH_REMATCH[1]}"
      continue
    fi
    while [[ $text =~ $link ]]; do
      text=${text#*"${BASH_REMATCH[0]}"}
      check_link "$file" "$number" "${BASH_REMATCH[1]}"
    done
  done < <(prose "$file")
done

# A picture no document shows is lost to the reader.
while IFS= read -r picture; do
  [ -n "${shown[$picture]+set}" ] || complain "$picture" 1 "no document shows this picture"
done < <(find docs -maxdepth 1 -type f \( -name '*.png' -o -name '*.svg' -o -name '*.jpg' \) \
  2>/dev/null | LC_ALL=C sort)

# So is a page no other document leads to.
for file in "${documents[@]}"; do
  [ "$file" = README.md ] || [ -n "${shown[$file]+set}" ] ||
    complain "$file" 1 "no other document links to this page"
done

exit $bad
