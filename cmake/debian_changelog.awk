# Writes CHANGELOG.md as the Debian changelog that a native package ships as changelog.gz:
# each "## VERSION (YYYY-MM-DD)" heading starts an entry, each "- " item becomes a "  * " item
# and the item's indented lines follow it. Set package and maintainer with -v.

# Debian wants the day of the week in the entry's date; Zeller's congruence gives it.
function entry_date(day,    parts, y, m, d, k, j, h) {
    split(day, parts, "-")
    y = parts[1] + 0; m = parts[2] + 0; d = parts[3] + 0
    if (m < 3) { m += 12; y -= 1 }
    k = y % 100; j = int(y / 100)
    h = (d + int(13 * (m + 1) / 5) + k + int(k / 4) + int(j / 4) + 5 * j) % 7
    return substr("SatSunMonTueWedThuFri", 3 * h + 1, 3) ", " parts[3] " " \
        substr("JanFebMarAprMayJunJulAugSepOctNovDec", 3 * parts[2] - 2, 3) " " parts[1] \
        " 00:00:00 +0000"
}

function end_entry() {
    if (version != "") printf "\n -- %s  %s\n", maintainer, date
}

/^## / {
    end_entry()
    if (version != "") print ""
    version = $2
    day = $3
    gsub(/[()]/, "", day)
    date = entry_date(day)
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
}
version != "" && /^- / { print "  * " substr($0, 3); next }
version != "" && /^  +[^ ]/ { sub(/^ +/, ""); print "    " $0; next }
END { end_entry() }
