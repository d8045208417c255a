# The man page scenario-builder(1), made from the command reference
# (docs/commands.md, itself written from the program's --help), so the two
# never say different things.
#   cmake -DIN=docs/commands.md -DOUT=scenario-builder.1 -DVERSION=0.1.0 -P man_page.cmake
file(READ ${IN} text)
# The page's own comment line and its title go; the man header replaces them.
string(REGEX REPLACE "<!--[^\n]*-->\n\n?" "" text "${text}")
string(REGEX REPLACE "^# [^\n]*\n" "" text "${text}")
# Roff's own characters: backslashes, minus signs (a plain "-" may print as a
# hyphen, which cannot be pasted into a shell), and a dot or quote that would
# begin a request at the start of a line.
string(REPLACE "\\" "\\e" text "${text}")
string(REPLACE "-" "\\-" text "${text}")
set(text "\n${text}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
# Structure: sections, verbatim blocks, code words in bold.
string(REGEX REPLACE "\n## ([^\n]*)" "\n.SH \"\\1\"" text "${text}")
string(REPLACE "\n```text\n" "\n.nf\n" text "${text}")
string(REPLACE "\n```\n" "\n.fi\n" text "${text}")
string(REGEX REPLACE "`([^`\n]*)`" "\\\\fB\\1\\\\fR" text "${text}")
string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^)\n]*\\)" "\\1" text "${text}")
set(header ".TH SCENARIO\\-BUILDER 1 \"\" \"scenario\\-builder ${VERSION}\" \"User Commands\"
.SH NAME
scenario\\-builder \\- the scenario compiler of a train\\-driving simulator
.SH DESCRIPTION")
file(WRITE ${OUT} "${header}${text}")
