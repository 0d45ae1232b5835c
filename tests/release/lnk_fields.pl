#!/usr/bin/perl
# Prints the target and then the working folder of a shortcut, one a line, in UTF-8:
#   lnk_fields.pl FILE.lnk
# The Shell Link format: a 76-byte header holding the flags; the item list (skipped);
# the link info, whose local base path is the target (UTF-16 when its header has room
# for that offset, else in the ANSI code page, 1251 here); then the strings (name,
# relative path, working folder, arguments, icon), each present when its flag is set,
# a count of characters and the characters, UTF-16 with the unicode flag.
use strict;
use warnings;
use Encode qw(decode);

open my $in, '<:raw', $ARGV[0] or die "$ARGV[0]: $!\n";
my $data = do { local $/; <$in> };
my $flags = unpack 'V', substr($data, 20, 4);
my $unicode = $flags & 0x80;
my $pos = 76;
$pos += 2 + unpack('v', substr($data, $pos, 2)) if $flags & 0x1;

my $target = '';
if ($flags & 0x2) {
  my ($size, $headerSize, undef, undef, $baseOffset) = unpack 'V5', substr($data, $pos, 20);
  if ($headerSize >= 0x24) {
    my $offset = unpack 'V', substr($data, $pos + 28, 4);
    ($target) = decode('UTF-16LE', substr($data, $pos + $offset, $size - $offset)) =~ /^([^\0]*)/;
  } else {
    ($target) = substr($data, $pos + $baseOffset, $size - $baseOffset) =~ /^([^\0]*)/;
    $target = decode('cp1251', $target);
  }
  $pos += $size;
}

my %strings;
for my $flag (0x4, 0x8, 0x10, 0x20, 0x40) {
  next unless $flags & $flag;
  my $count = unpack 'v', substr($data, $pos, 2);
  my $bytes = $unicode ? 2 * $count : $count;
  my $text = substr($data, $pos + 2, $bytes);
  $strings{$flag} = $unicode ? decode('UTF-16LE', $text) : decode('cp1251', $text);
  $pos += 2 + $bytes;
}
binmode STDOUT, ':encoding(UTF-8)';
my $folder = $strings{0x10} // "";
# A string may be stored with its terminating NUL.
s/\0.*//s for $target, $folder;
print "$target\n$folder\n";
