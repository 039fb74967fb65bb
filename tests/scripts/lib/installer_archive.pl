#!/usr/bin/perl
# Reads and writes installer archives for the dialog test (core Perl only).
#
#   installer_archive.pl list <installer file>
#       one line per record from the archive start the image header at
#       409,600 names: "D <name>" for a folder, "F <name> <data length>
#       <FILETIME>" for a file
#   installer_archive.pl craft <installer program> <output> <record>...
#       writes the program followed by the records and prints the file
#       offset of each record, one a line; a record is one of
#         D:<name>             folder record
#         F:<name>=<text>      file record: <text> as one gzip member
#         Z:<name>             file record with no data
#         X:<name>=<text>      file record whose deflate data is damaged
#         T:<name>=<text>      file record cut off inside its data
#         N:<n>                a record whose name length is <n>
#         L:<name>=<d>         file record whose data length is <d>, no data
#       every file record carries the FILETIME of 2020-01-02 03:04:05 UTC
use strict;
use warnings;

my $STUB = 409600;
my $MAGIC = "QV18\x1fDesiged\x1fby\x1fHalvorsemink";
my $TIME = (1577934245 + 11644473600) * 10000000;

sub slurp {
    my ($path) = @_;
    open(my $f, '<:raw', $path) or die "cannot read $path\n";
    local $/;
    my $bytes = <$f>;
    close $f;
    return $bytes;
}

# The archive start: the header's length field, 116 bytes into the header.
sub archive_start {
    my ($bytes) = @_;
    die "no image header at $STUB\n" if substr($bytes, $STUB, length $MAGIC) ne $MAGIC;
    return unpack('V', substr($bytes, $STUB + 116, 4));
}

sub list {
    my ($path) = @_;
    my $bytes = slurp($path);
    my $pos = archive_start($bytes);
    while ($pos < length $bytes) {
        my ($type, $n) = unpack('C s<', substr($bytes, $pos, 3));
        my $name = substr($bytes, $pos + 3, $n);
        $pos += 3 + $n;
        if ($type == 0) {
            print "D $name\n";
            next;
        }
        my $d = unpack('l<', substr($bytes, $pos, 4));
        my $time = unpack('Q<', substr($bytes, $pos + 4 + $d, 8));
        print "F $name $d $time\n";
        $pos += 12 + $d;
    }
}

# One gzip member with the header the shipped archives carry.
sub member {
    my ($text) = @_;
    my $tmp = "craft_$$.txt";
    open(my $f, '>:raw', $tmp) or die "cannot write $tmp\n";
    print $f $text;
    close $f;
    my $gz = `gzip -n -c $tmp`;
    unlink $tmp;
    die "gzip failed\n" if $? != 0;
    return "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x0b" . substr($gz, 10);
}

sub file_record {
    my ($name, $data) = @_;
    return pack('C s<', 1, length $name) . $name . pack('l<', length $data) . $data . pack('Q<', $TIME);
}

sub craft {
    my ($program, $out, @records) = @_;
    my $bytes = slurp($program);
    archive_start($bytes);
    for my $r (@records) {
        print length($bytes), "\n";
        my ($kind, $rest) = ($r =~ /^(.):(.*)$/s) or die "bad record $r\n";
        my ($name, $text) = split(/=/, $rest, 2);
        $name //= '';
        if ($kind eq 'D') {
            $bytes .= pack('C s<', 0, length $name) . $name;
        } elsif ($kind eq 'F') {
            $bytes .= file_record($name, member($text));
        } elsif ($kind eq 'Z') {
            $bytes .= file_record($name, '');
        } elsif ($kind eq 'X') {
            my $m = member($text);
            # the deflate data turned into a block of the reserved type 3
            substr($m, 10, 1) = "\xff";
            $bytes .= file_record($name, $m);
        } elsif ($kind eq 'T') {
            my $rec = file_record($name, member($text));
            $bytes .= substr($rec, 0, 7 + length($name) + 5);
        } elsif ($kind eq 'N') {
            $bytes .= pack('C s<', 1, $name) . 'xxxx';
        } elsif ($kind eq 'L') {
            $bytes .= pack('C s<', 1, length $name) . $name . pack('l<', $text) . pack('Q<', $TIME);
        } else {
            die "bad record kind $kind\n";
        }
    }
    open(my $f, '>:raw', $out) or die "cannot write $out\n";
    print $f $bytes;
    close $f;
}

my $cmd = shift @ARGV // '';
if ($cmd eq 'list' && @ARGV == 1) {
    list($ARGV[0]);
} elsif ($cmd eq 'craft' && @ARGV >= 2) {
    craft(@ARGV);
} else {
    die "usage: installer_archive.pl list <file> | craft <program> <output> <record>...\n";
}
