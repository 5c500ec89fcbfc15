#!/usr/bin/perl
# Lets troff break Japanese lines, which have no spaces to break at: a "\:"
# (a break point that prints nothing) after each Japanese character, except
# before closing punctuation and after opening brackets; a source line that
# ends in Japanese text joins the next one without a space ("\c"); and the
# page is set ragged right, so that the few spaces of a line are not
# stretched.
use strict;
use warnings;
use utf8;
binmode STDIN, ':encoding(UTF-8)';
binmode STDOUT, ':encoding(UTF-8)';

my $japanese = qr/[\p{Han}\p{Hiragana}\p{Katakana}ー、。」』）・]/;
my $closing = qr/[、。」』）ー・]/;
my @lines = <STDIN>;
for my $i (0 .. $#lines) {
    my $line = $lines[$i];
    if ($line =~ /^\./) {
        print $line;
        print ".ad l\n" if $line =~ /^\.TH /;
        next;
    }
    my $next = $i < $#lines ? $lines[$i + 1] : '';
    $line =~ s/($japanese)(?!$closing)/$1\\:/g;
    $line =~ s/\\:\n\z/\\c\n/ if $next =~ /^[^.]/ && $next =~ /^$japanese|^[「『（]/;
    print $line;
}
