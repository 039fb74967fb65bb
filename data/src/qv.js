// qv.js - start script of qv.exe. Started with the marker arguments
// " kestrelmoor $$$$$$" (after a program left allocations behind), it shows
// the memory report "y.mem" of the install folder; otherwise it says what
// it is.
var line = commandLine();
if (/ kestrelmoor \$\$\$\$\$\$\s*$/.test(line)) {
    var report = readText("y.mem");
    print(report === undefined ? "y.mem: the memory report cannot be read" : report);
} else {
    print("QV integrated environment: this release has no editor; compile with qvc.exe.");
}
