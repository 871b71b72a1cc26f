# Bash completion of quillbox-cli: its commands, the options of each command,
# the values of the options that take a word from a list, and file names
# where a file is asked for.

_quillbox_cli()
{
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD-1]}"
    COMPREPLY=()

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "render score decode keyer --help --version" -- "$cur"))
        return 0
    fi

    case "$prev" in
        --text-file|--file|--settings|--log|--sent|--copy)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return 0 ;;
        --out)
            compopt -o filenames 2>/dev/null
            # The sound formats render writes, by their extensions, and folders.
            local f
            while IFS= read -r f; do
                COMPREPLY+=("$f")
            done < <(compgen -f -- "$cur" | grep -iE '\.(wav|mp3|ogg|opus|flac)$')
            COMPREPLY+=($(compgen -d -- "$cur"))
            return 0 ;;
        --mode)
            if [ "${COMP_WORDS[1]}" = keyer ]; then
                COMPREPLY=($(compgen -W "iambic-a iambic-b ultimatic bug single" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "groups letters callsigns text random-text file" -- "$cur"))
            fi
            return 0 ;;
        --set)
            COMPREPLY=($(compgen -W "1 2 separate mixed" -- "$cur"))
            return 0 ;;
        --farnsworth|--filter|--filter-sort)
            COMPREPLY=($(compgen -W "on off" -- "$cur"))
            return 0 ;;
        --fm-core)
            COMPREPLY=($(compgen -W "woody nuked" -- "$cur"))
            return 0 ;;
        --band)
            COMPREPLY=($(compgen -W "clean quiet busy contest" -- "$cur"))
            return 0 ;;
        --noise|--qsb|--qrm|--qrn|--flutter)
            # A value of the user's own, or off.
            COMPREPLY=($(compgen -W "off" -- "$cur"))
            return 0 ;;
        --soft-edges)
            COMPREPLY=($(compgen -W "0 2 3 4 5 6 7 8" -- "$cur"))
            return 0 ;;
        --umlauts)
            COMPREPLY=($(compgen -W "own spelled" -- "$cur"))
            return 0 ;;
        --text|--bpm|--wpm|--ratio|--dash|--char-space|--word-space|--tone|--timbre|--attack|--release|--volume|--seconds|--seed|--lesson|--share|--set1|--set2|--bandwidth)
            # A value of the user's own.
            return 0 ;;
    esac

    local options
    case "${COMP_WORDS[1]}" in
        render)
            options="--text --text-file --out --start-signal --end-sign --bpm --wpm --ratio --dash
                     --char-space --word-space --farnsworth --tone --fm --timbre --attack --release
                     --volume --fm-core --soft-edges --band --noise --bandwidth --qsb --qrm --qrn --flutter --mode --seconds --seed --lesson --set --share --set1 --set2
                     --filter --filter-sort --file --settings --log --help" ;;
        score)
            options="--sent --copy --umlauts --help" ;;
        decode)
            # One file of intervals, or "-" for standard input.
            if [[ "$cur" != -* ]]; then
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -f -- "$cur"))
                return 0
            fi
            options="--fist --help" ;;
        keyer)
            # One file of lever edges, or "-" for standard input.
            if [[ "$cur" != -* ]]; then
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -f -- "$cur"))
                return 0
            fi
            options="--mode --wpm --bpm --ratio --dash --farnsworth --help" ;;
        *)
            return 0 ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return 0
}
complete -F _quillbox_cli quillbox-cli
