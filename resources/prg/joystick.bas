# A ball steered with the joystick in port 1, where the pad's joystick is
# with the shipped settings (the pad with the L layer held, or "Joystick as
# cursor"), or in port 2 ("Active Joystick : player 2"); fire beeps. Screen
# codes go straight into the text screen at 3072, colours at 2048.
10 scnclr:print "the joystick moves the ball, fire beeps":vol 8
20 x=20:y=12
30 p=3072+40*y+x:poke p,81:poke p-1024,34
40 j=joy(1):if j=0 then j=joy(2):if j=0 then 40
50 if j>127 then sound 1,800,5:j=j-128
60 if j=0 then 40
70 poke p,32
80 if j=1 or j=2 or j=8 then y=y-1
90 if j>=4 and j<=6 then y=y+1
100 if j>=2 and j<=4 then x=x+1
110 if j>=6 and j<=8 then x=x-1
120 if x<0 then x=0
130 if x>39 then x=39
140 if y<1 then y=1
150 if y>24 then y=24
160 for d=1 to 20:next:goto 30
