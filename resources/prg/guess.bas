# Guess the number: INPUT, RND and IF through BASIC 3.5.
10 scnclr:print "guess my number (1-100)"
20 n=int(rnd(0)*100)+1:c=0
30 input "your guess";g:c=c+1
40 if g<n then print "higher":goto 30
50 if g>n then print "lower":goto 30
60 print "right, in";c;"guesses"
70 input "again (y/n)";a$:if a$="y" then 10
80 end
