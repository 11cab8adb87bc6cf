I
SELECT [Nom], (SELECT Count(*) FROM Commandes WHERE ClientID = Clients.ID) AS N FROM Clients WHERE Nom <> ' FROM ' UNION SELECT [FROM x] FROM tmp