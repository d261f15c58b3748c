// desktop backend
