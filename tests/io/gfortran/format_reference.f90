! Reference renderings for the format-layer tests: each case prints a marker line and
! then the records of one write statement. Build and run with
!   gfortran -ffree-line-length-none -o format_reference format_reference.f90 && ./format_reference
program format_reference
  implicit none
  real(8) :: inf, nan
  inf = huge(1d0)
  inf = inf * 10
  nan = inf - inf
  write(*,'(A)') '@F_TieRoundsToEven'
  write(*,'(F5.2)') 0.125d0
  write(*,'(A)') '@F_TieAboveRoundsUp'
  write(*,'(F5.2)') 0.375d0
  write(*,'(A)') '@F_TiesOfExactHalves'
  write(*,'(4F5.1)') 0.25d0, 0.35d0, -0.25d0, 2.25d0
  write(*,'(A)') '@F_NegativeRoundingToZeroKeepsSign'
  write(*,'(F5.2)') -0.001d0
  write(*,'(A)') '@F_NegativeZero'
  write(*,'(F5.2)') -0.0d0
  write(*,'(A)') '@F_LeadingZeroDroppedWhenNarrow'
  write(*,'(F3.2)') 0.5d0
  write(*,'(A)') '@F_NegativeLeadingZeroDropped'
  write(*,'(F4.2)') -0.5d0
  write(*,'(A)') '@F_NegativeHalfWithoutZero'
  write(*,'(F5.3)') -0.5d0
  write(*,'(A)') '@F_NoDecimalsWritesPoint'
  write(*,'(F4.0)') 2.5d0
  write(*,'(A)') '@F_NoDecimalsHalfUp'
  write(*,'(F4.0)') 3.5d0
  write(*,'(A)') '@F_ZeroInOneColumnOverflows'
  write(*,'(F1.0)') 0.0d0
  write(*,'(A)') '@F_ZeroPointKeepsItsZero'
  write(*,'(F2.0)') 0.4d0
  write(*,'(A)') '@F_NegativeZeroPointOverflows'
  write(*,'(F2.0)') -0.4d0
  write(*,'(A)') '@F_NegativeZeroPointFits'
  write(*,'(F3.0)') -0.4d0
  write(*,'(A)') '@F_FillsFieldExactly'
  write(*,'(F10.4)') 12345.6789d0
  write(*,'(A)') '@F_OverflowGivesAsterisks'
  write(*,'(F10.4)') 123456.789d0
  write(*,'(A)') '@F_CarryIntoNewDigit'
  write(*,'(F7.2)') 999.995d0
  write(*,'(A)') '@F_CarryOverflows'
  write(*,'(F7.2)') 9999.995d0
  write(*,'(A)') '@F_LargeWholeNumber'
  write(*,'(F13.0)') 1d10
  write(*,'(A)') '@F_HugeValueOverflows'
  write(*,'(F6.1)') 1d300
  write(*,'(A)') '@F_SmallNegative'
  write(*,'(F8.3)') -0.0004d0
  write(*,'(A)') '@F_RoundsUpToOne'
  write(*,'(2F6.3)') 0.9996d0, -0.9996d0
  write(*,'(A)') '@F_Subnormal'
  write(*,'(F6.2)') 5d-324
  write(*,'(A)') '@F_LevelRow'
  write(*,'(F15.2,F13.0,4F7.2)') -12345.678d0, 5.5d0, 0.995d0, 0.005d0, 0.015d0, 0.025d0
  write(*,'(A)') '@F_Infinity'
  write(*,'(F10.4,F3.1,F8.2,F9.2)') inf, inf, -inf, -inf
  write(*,'(A)') '@F_NaN'
  write(*,'(F4.1,F2.1)') nan, nan
  write(*,'(A)') '@F_ScaleOneMultiplies'
  write(*,'(1PF10.3)') 1.2345d0
  write(*,'(A)') '@F_ScaleTwoMultiplies'
  write(*,'(2PF10.3)') 1.2345d0
  write(*,'(A)') '@F_NegativeScaleDivides'
  write(*,'(-1PF10.3)') 1.2345d0
  write(*,'(A)') '@F_NegativeScaleRounds'
  write(*,'(-2PF10.3)') 1234.5678d0
  write(*,'(A)') '@F_NegativeScaleBeyondDecimals'
  write(*,'(-3PF10.1,-1PF6.0)') 14600.0d0, 146.0d0
  write(*,'(A)') '@E_PlainTieToEven'
  write(*,'(E12.4)') 1234.5d0
  write(*,'(A)') '@E_ScaleOne'
  write(*,'(1PE12.4)') 1234.5d0
  write(*,'(A)') '@D_ScaleOneNegative'
  write(*,'(1PD16.4)') -143.9d0
  write(*,'(A)') '@E_Zero'
  write(*,'(E12.4)') 0.0d0
  write(*,'(A)') '@E_NegativeZero'
  write(*,'(E10.3)') -0.0d0
  write(*,'(A)') '@E_LeadingZeroDropped'
  write(*,'(E9.3,E8.3)') -0.5d0, 0.5d0
  write(*,'(A)') '@E_RoundingCarriesExponent'
  write(*,'(E10.3)') 9.9996d0
  write(*,'(A)') '@E_ThreeDigitExponentDropsLetter'
  write(*,'(E12.4,E12.4)') 1.2345d100, 1d-99
  write(*,'(A)') '@E_NegativeTwoDigitExponent'
  write(*,'(E10.3)') -1d-100
  write(*,'(A)') '@E_ExponentDigitsGiven'
  write(*,'(E10.3E3,E11.3E1)') 1d5, 1d5
  write(*,'(A)') '@E_ExponentDigitsOverflow'
  write(*,'(E8.1E1,E12.4E2)') 1d10, 1d100
  write(*,'(A)') '@D_Plain'
  write(*,'(D10.3)') 1d5
  write(*,'(A)') '@E_NegativeScale'
  write(*,'(-1PE12.4)') 1234.5d0
  write(*,'(A)') '@E_NegativeScaleThree'
  write(*,'(-3PE12.4)') 1234.5d0
  write(*,'(A)') '@E_ScaleTwo'
  write(*,'(2PE12.4)') 1234.5d0
  write(*,'(A)') '@E_ScaleFiveNoDecimals'
  write(*,'(5PE12.4)') 1234.5d0
  write(*,'(A)') '@E_ScaleTwoZero'
  write(*,'(2PE12.4)') 0.0d0
  write(*,'(A)') '@E_ScaleOneCarry'
  write(*,'(1PE10.3)') -9.9996d0
  write(*,'(A)') '@D_ThreeDigitNegativeExponent'
  write(*,'(1PD11.4)') 1d-300
  write(*,'(A)') '@E_ScaleThreeDigitExponentGiven'
  write(*,'(1PE12.4E3)') -5d-200
  write(*,'(A)') '@E_Wide'
  write(*,'(E22.10)') 3.14159d0
  write(*,'(A)') '@D_Subnormal'
  write(*,'(D12.4)') 5d-324
  write(*,'(A)') '@E_OneDigit'
  write(*,'(E7.1)') 0.95d0
  write(*,'(A)') '@E_Specials'
  write(*,'(E10.3,E5.1,E12.4)') inf, -inf, nan
  write(*,'(A)') '@E_ScaleStaysForLaterDescriptors'
  write(*,'(1PE12.4,F8.3,E12.4)') 1234.5d0, 1.5d0, 1.5d0
  write(*,'(A)') '@E_ScaleResetByZeroP'
  write(*,'(1PE9.2,1X,0PF6.2,E10.3)') 5.0d0, 5.0d0, 5.0d0
  write(*,'(A)') '@I_Overflow'
  write(*,'(I3)') 1000_8
  write(*,'(A)') '@I_NegativeFills'
  write(*,'(2I3)') -12_8, -99_8
  write(*,'(A)') '@I_NegativeOverflow'
  write(*,'(I3)') -100_8
  write(*,'(A)') '@I_ZeroOneColumn'
  write(*,'(I1)') 0_8
  write(*,'(A)') '@I_MinimumDigits'
  write(*,'(2I5.3)') 7_8, -7_8
  write(*,'(A)') '@I_MinimumDigitsOverflow'
  write(*,'(I4.4)') -12_8
  write(*,'(A)') '@I_ZeroDigitsZeroIsBlank'
  write(*,'(I3.0,I3.0)') 0_8, 5_8
  write(*,'(A)') '@I_Int64Extremes'
  write(*,'(2I20)') -9223372036854775807_8-1_8, 9223372036854775807_8
  write(*,'(A)') '@I_MinimalWidth'
  write(*,'(I0,1X,I0)') 42_8, -7_8
  write(*,'(A)') '@A_CutToWidth'
  write(*,'(A2)') 'ABCD'
  write(*,'(A)') '@A_RightJustified'
  write(*,'(A5)') 'AB'
  write(*,'(A)') '@A_WithoutWidthKeepsBlanks'
  write(*,'(A,A)') 'xyz ', '|'
  write(*,'(A)') '@L_Values'
  write(*,'(L3,L1)') .true., .false.
  write(*,'(A)') '@X_TrailingWritesNothing'
  write(*,'(I3,5X)') 1_8
  write(*,'(A)') '@X_BeforeLiteral'
  write(*,'(I3,5X,"|")') 1_8
  write(*,'(A)') '@X_InGroup'
  write(*,'(2(F5.1,1X))') 1.0d0, 2.0d0
  write(*,'(A)') '@Complex_TwoFields'
  write(*,'(3I6,2(2F10.4,1X))') 1_8, 2_8, 3_8, (1.0d0,2.0d0), (3.0d0,-4.0d0)
  write(*,'(A)') '@Literal_DoubledQuote'
  write(*,'(''A''''B''," ""C""")')
  write(*,'(A)') '@Literal_AfterLastItemWritten'
  write(*,'(I3," A",I3," B")') 1_8
  write(*,'(A)') '@Slash_RecordsAroundItem'
  write(*,'(/," A",I2,/)') 7_8
  write(*,'(A)') '@Slash_Repeated'
  write(*,'(" A",3/," B")')
  write(*,'(A)') '@Reversion_WholeFormat'
  write(*,'(I2,1X,I2)') 1_8, 2_8, 3_8, 4_8, 5_8
  write(*,'(A)') '@Reversion_LastGroup'
  write(*,'(2(I3,1X))') 1_8, 2_8, 3_8, 4_8, 5_8
  write(*,'(A)') '@Reversion_LiteralsOutsideGroup'
  write(*,'(" X",2(I3,1X),"Y")') 1_8, 2_8, 3_8, 4_8, 5_8
  write(*,'(A)') '@Reversion_LastOfSeveralGroups'
  write(*,'(I2,3(I2,"a"),I2,2(I2,"b"))') 1_8, 2_8, 3_8, 4_8, 5_8, 6_8, 7_8, 8_8, 9_8, 10_8, 11_8, 12_8
  write(*,'(A)') '@Reversion_KeepsScale'
  write(*,'(1PE10.2,2(F6.2))') 1.0d0, 2.0d0, 3.0d0, 4.0d0, 5.0d0, 6.0d0
  write(*,'(A)') '@Reversion_NestedGroup'
  write(*,'(A2,2(I2,2(F4.1)))') 'R', 1_8, 1.0d0, 2.0d0, 2_8, 3.0d0, 4.0d0, 3_8, 5.0d0
  write(*,'(A)') '@list TextThenInteger'
  write(*,*) 'A=', 5_8
  write(*,'(A)') '@list IntegerThenText'
  write(*,*) 5_8, 'B'
  write(*,'(A)') '@list TextsJoinNumbersSeparate'
  write(*,*) 'A', 'B', 5_8, 2.5d0, 'C'
  write(*,'(A)') '@list LogicalsAndInteger'
  write(*,*) .false., 5_8, .true.
  write(*,'(A)') '@list RealsInEForm'
  write(*,*) 1d-300, 1d-5, 0.1d0, 0.09999999999999999d0
  write(*,'(A)') '@list RealsAtTheFFormLimits'
  write(*,*) 1d16, 1d17, 99999999999999984d0, 123456789.123d0, 1d10
  write(*,'(A)') '@list ZerosAndNegatives'
  write(*,*) 0.0d0, -0.0d0, -2.5d0, 1d300, -0.1d0
  write(*,'(A)') '@list RealSpecials'
  write(*,*) inf, -inf, nan
  write(*,'(A)') '@list ThreeBlanks'
  write(*,*) '   '
  write(*,'(A)') '@list TextThenReal'
  write(*,*) 'X', 3.0d0
  write(*,'(A)') '@list ErrorLineWithStatus'
  write(*,*) 'ERROR: ALLOCATION ERROR IN MPROG FOR P', 41_8
  write(*,'(A)') '@list Complex'
  write(*,*) (2.5d0,-1.0d0)
  write(*,'(A)') '@list Empty'
  write(*,*)
end program
