# The first program a new player loads: a greeting in colour.
10 scnclr:color 0,1:color 4,7,3:color 1,2,7
20 print "hello from kesto/4"
30 print
40 for i=1 to 15
50 color 1,i+1,5:print "{18}  {146}";
60 next
70 color 1,2,7:print:print
80 print "press a key to see the colours again"
90 getkey a$:goto 10
