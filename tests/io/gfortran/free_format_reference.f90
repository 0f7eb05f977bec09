! Reference readings for the free-format reader tests: every case reads one record with a
! list-directed internal read and prints the iostat (0 read, < 0 the record ended, > 0 a
! value that cannot be converted) and the variables (-1 / "-" before the read). Build with
!   gfortran -ffree-line-length-none -o free_format_reference free_format_reference.f90
program free_format_reference
  implicit none
  character(len=40) :: line
  integer(8) :: i, j, k
  real(8) :: x, y
  character(len=8) :: s
  integer :: ios
  line = '1,,3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1, ,3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = ',2,3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2 /'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '2*5 7'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '2* 7'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1,2,'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '   '
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1.5 2 3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2 abc'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '4 5 6 7'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1,2,,'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 , , 3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '3*'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2 3/'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1/2 3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = ' 7  ,  8 ,9'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '0*5 1 2'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2*3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '-2*3 4 5'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 +2 -3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2 3E0'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1' // achar(9) // '2' // achar(9) // '3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '"1" 2 3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1,2 ,, 3'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = ',,'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = ','
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1 2,'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '/'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1*,2'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '2*/'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '99999999999999999999 1 2'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '-9223372036854775808 0 0'
  i = -1; j = -1; k = -1
  read(line, *, iostat=ios) i, j, k
  write(*,'(I0,3(1X,I0))') ios, i, j, k
  line = '1.5 2'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1e-400 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1.5+3 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1.5d0 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '.5 5.'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1.5E 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '- 5 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1.5Q2 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '0x10 1'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1,5 2'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '+.5e+1 -.5'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '2*0.25'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1 2.5e-3'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '1e308 -1e308'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '3 ,'
  x = -1; y = -1
  read(line, *, iostat=ios) x, y
  write(*,'(I0,2(1X,ES24.16E3))') ios, x, y
  line = '''a b'' x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = 'abc/def x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = 'ab,cd x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = '''it''''s'' x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = '"q" x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = 'abcdefghijk x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = '2*''z'' y'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = '''unterm'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = '  , x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = ''''' x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
  line = 'a''b x'
  s = '-'
  read(line, *, iostat=ios) s
  write(*,'(I0,1X,A)') ios, trim(s)
end program
! The Iw cases of the FixedIntegerField table were read the same way under the formats
! (BN,I3) and (I3), which agree on them.
