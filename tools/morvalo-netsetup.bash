# SPDX-License-Identifier: MIT
# Bash completion for morvalo-netsetup: its commands, each command's
# options, a group after --group, folders where a folder goes, a file for
# add's PROGRAM, and after remove NETDIR the servers of that network.
_morvalo_netsetup()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W $'create\ndesk\nadd\nlist\nremove\ncheck\n--help\n--version' -- "$cur"))
        return
    fi
    local command=${COMP_WORDS[1]} options
    case $command in
    create) options=$'--new-key\n--keep-key\n--show-key\n--group\n--no-group\n--help' ;;
    add) options=$'--replace\n--help' ;;
    desk | list | remove | check) options=--help ;;
    *) return ;;
    esac
    if [ "$command" = create ] && [ "$prev" = --group ]; then
        COMPREPLY=($(compgen -g -- "$cur"))
        return
    fi
    # The words before the cursor that are no options: options stand
    # anywhere before --, which ends them.
    local -a operands=()
    local ended= i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [ -z "$ended" ]; then
            case $word in
            --) ended=1; continue ;;
            --group) i=$((i + 1)); continue ;;
            -?*) continue ;;
            esac
        fi
        operands+=("$word")
    done
    if [ -z "$ended" ] && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options"$'\n--' -- "$cur"))
        return
    fi
    local at=${#operands[@]}
    if [ "$command" = remove ] && [ "$at" -eq 1 ]; then
        local net=${operands[0]/#\~/$HOME} folder name
        local -a names=()
        for folder in "$net"/*/; do
            name=${folder%/}
            name=${name##*/}
            [ -e "$net/$name/$name.exe" ] && names+=("$name")
        done
        COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
    elif [ "$command" = add ] && [ "$at" -eq 1 ]; then
        COMPREPLY=() # a new server's name
    elif [ "$command" = add ] && [ "$at" -eq 2 ]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames
    else
        COMPREPLY=($(compgen -d -- "$cur"))
        compopt -o filenames
    fi
}
complete -F _morvalo_netsetup morvalo-netsetup
