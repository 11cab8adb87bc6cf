F
[Nom] LIKE 'Du*'
[Dbl] DESC