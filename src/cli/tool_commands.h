// kvx40-cli commands for the service bench: `diff` of two customer data
// files, `ports`, the serial devices a lead can be, and `print`. Rows of the command
// table in file_commands.cpp.
#pragma once
#include "cli/cli_command.h"

namespace kvx::cli {

int RunDiff(std::span<const std::string_view> args, CliContext& context);
int RunPorts(std::span<const std::string_view> args, CliContext& context);
int RunPrint(std::span<const std::string_view> args, CliContext& context);
int RunFleet(std::span<const std::string_view> args, CliContext& context);
// The worker of one lead that `fleet` starts ("fleet-worker", in no list).
int RunFleetWorker(std::span<const std::string_view> args);
int RunHistory(std::span<const std::string_view> args, CliContext& context);

// diff exits as diff(1) does: 0 equal, 1 different, 2 trouble (a bad
// command line or a file that cannot be read), so 1 always means "differ".
inline constexpr CliCommand kDiffCommand{
    "diff", "diff A.DPC B.DPC [--json]", "list the parameters in which two customer data files differ",
    "Reads both files (converting older data as the programmer does) and lists\n"
    "every difference once: a parameter element by number, indices, label and both\n"
    "values (in the form get prints), a hardware code field by name with both\n"
    "candidates, a channel that only one file holds (channels are matched by bank\n"
    "and channel number, not by their place in the bank), the description and the\n"
    "notes. --json prints the same as one JSON object (schema in docs/cli.md).\n"
    "Exit status 0 when the files are equal, 1 when they differ, 2 on a bad command\n"
    "line; a file that cannot be read is told on stderr with status 2 as well.\n",
    RunDiff};

inline constexpr CliCommand kPortsCommand{
    "ports", "ports [--json] [--device PATH]... [--dev-root DIR] [--sys-root DIR]",
    "list the serial devices a programming lead can be",
    "Lists /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* (a ttyS only when a UART sits\n"
    "behind it) with their /dev/serial/by-id names, the USB vendor:product and\n"
    "product string, and whether you may open them; when not, the group to join,\n"
    "if joining one would help; when another process has one open, which (among\n"
    "the processes you may look at; root sees all). Nothing is opened. --device PATH describes PATH\n"
    "instead (a udev link such as /dev/kvx40-lead, a pseudo-terminal); give it more\n"
    "than once for several. --dev-root and --sys-root look in another tree than /dev\n"
    "and /sys. --json prints one JSON object (schema in docs/cli.md). Exit status 1\n"
    "when a device given with --device does not exist.\n",
    RunPorts};

inline constexpr CliCommand kPrintCommand{
    "print", "print FILE.DPC [--short] [-o OUT] [--plain] [--date TEXT]",
    "print customer data as the programmer's printouts do",
    "Reads the file (converting older data as the programmer does) and prints it as\n"
    "\"Print customer data\" does: every screen the file's radio has, with the\n"
    "values the editor shows, the channels two blocks at a time and a page header\n"
    "on each page. --short prints the short form instead: one page with the first\n"
    "two screens from Hardware System Data on. The tone tables come from KVXSETUP.DAT beside the program.\n"
    "-o OUT writes OUT instead of standard output. The bytes are the printer's, with\n"
    "its form feeds and backspaces; --plain renders them as they stand on paper\n"
    "(overprints resolved, each form feed a rule line, UTF-8) for a screen or a diff.\n"
    "--date TEXT puts TEXT (at most 15 characters) in the page headers instead of\n"
    "today's date, for printouts that compare equal from day to day.\n",
    RunPrint};

inline constexpr CliCommand kFleetCommand{
    "fleet",
    "fleet TEMPLATE.DPC ROSTER.csv [--port DEVICE]... [--ports all] [--watch] [--report FILE] [--yes] [--force] "
    "[--baud N]",
    "program many radios on several leads, each with its own roster row",
    "Programs the radios on the leads (--port, once per lead, or --ports all: every\n"
    "lead that kvx40-cli ports lists and that can be opened; none: the setup's port)\n"
    "with TEMPLATE.DPC and each radio's own row of ROSTER.csv. The roster has one row\n"
    "per radio: a \"serial\" column (the radio board's serial number) ties a row to\n"
    "a radio, without one radios take the next row as they arrive; every other\n"
    "header is a parameter address P.I1.I2.I3 (trailing 0 indices may be left out)\n"
    "and its cells values as set takes them (a text also without quotes, an\n"
    "identity also as TONES/DURATIONS/SYSTEMS); an empty cell keeps the template's\n"
    "value. The roster and every row's data are checked before any radio is\n"
    "touched. Per radio: identity, backup of its data (as write makes it),\n"
    "download, read-back check; one worker per lead, all leads at once; a failing\n"
    "radio does not stop the others. --watch: each lead waits for a radio, programs\n"
    "it, waits until it is taken off and waits for the next, until every row is\n"
    "programmed or Ctrl-C. On a terminal one live line per lead, else one line per\n"
    "event; then a summary. --report FILE writes one row per radio as CSV or JSON\n"
    "(by the extension). --yes, --force and --baud as for write.\n"
    "Exit status 0 every radio attempted was programmed, 1 any failed (or the\n"
    "roster or template was refused: no radio touched), 2 bad command line,\n"
    "130/143/129 stopped by SIGINT/SIGTERM/SIGHUP (every lead stops safely; the\n"
    "summary says what each radio holds).\n",
    RunFleet};
inline constexpr CliCommand kHistoryCommand{
    "history", "history [--serial S] [--since DATE] [--json|--csv]",
    "list the service log: every radio operation of both programs, newest first",
    "Lists the records of the service log (service.db in $XDG_DATA_HOME/kvx40dp,\n"
    "default ~/.local/share/kvx40dp, or beside the program when one stands there):\n"
    "time (UTC), program, operation, result, the radio's serial numbers, lead,\n"
    "hardware code, software part number and build label, the file with the\n"
    "SHA-256 of the data written or read, the backup, the duration and, for the\n"
    "alignment, each parameter changed with its old and new value.\n"
    "--serial S lists only the radio whose serial number is S; --since DATE only\n"
    "records from DATE on (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], UTC). --json prints\n"
    "one JSON array, --csv comma-separated values with a header line (docs/cli.md).\n",
    RunHistory};

}  // namespace kvx::cli
